// Steps of the tests of the polled event, queue, enhanced mode and device control block dialogs
// beyond the shared ones: entry fields recorded with their text limits.
#pragma once

#include "program/dialog_steps.h"

#include <string>
#include <vector>

namespace progtest {

class QueryDialogTest : public DialogStepsTest {
  protected:
    // Records "entry ID "TEXT" limit=N" for each of the given entry fields.
    void entries(const std::vector<std::uint16_t>& ids) {
        during([this, ids] {
            for (const std::uint16_t id : ids) {
                const auto c = control(id);
                fe.events.push_back("entry " + std::to_string(id) + " \"" + c.text +
                                    "\" limit=" + std::to_string(c.textLimit));
            }
        });
    }
};

} // namespace progtest
