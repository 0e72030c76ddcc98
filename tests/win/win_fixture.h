// The common ground of the window services' tests: fresh services, the test module's resources,
// a recording front end, and a dialog procedure whose behaviour each test chooses.
#pragma once

#include "support/fake_frontend.h"
#include "test_bundle.h"

#include "qpm/pmwin.h"
#include "win/frontend.h"
#include "win/switches.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace wintest {

// The dialog procedure of the tests. WM_INITDLG runs `onInit` (FALSE when unset); WM_COMMAND and
// WM_CONTROL are recorded as "command ID SOURCE" and "control ID CODE"; DID_CANCEL dismisses
// with DID_CANCEL, other commands leave the dialog open.
struct Probe {
    static inline std::function<MRESULT(HWND)> onInit;
    static inline std::vector<std::string> messages;
    static inline std::vector<MPARAM> initParams;

    static MRESULT EXPENTRY proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        switch (msg) {
        case WM_INITDLG:
            initParams.push_back(mp2);
            return onInit ? onInit(hwnd) : MRFROMLONG(FALSE);
        case WM_COMMAND:
            messages.push_back("command " + std::to_string(SHORT1FROMMP(mp1)) + " " +
                               std::to_string(SHORT1FROMMP(mp2)));
            if (SHORT1FROMMP(mp1) == DID_CANCEL) {
                WinDismissDlg(hwnd, DID_CANCEL);
            }
            return nullptr;
        case WM_CONTROL:
            messages.push_back("control " + std::to_string(SHORT1FROMMP(mp1)) + " " +
                               std::to_string(SHORT2FROMMP(mp1)));
            return nullptr;
        default:
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
        }
    }
};

class WinTest : public ::testing::Test {
  protected:
    WinTest() {
        qpm::win::resetWindowServices();
        qpm::win::setModuleResources(&testBundle());
        Probe::onInit = nullptr;
        Probe::messages.clear();
        Probe::initParams.clear();
    }
    ~WinTest() override {
        qpm::win::resetWindowServices();
        qpm::win::setModuleResources(nullptr);
    }

    ULONG runDialog(ULONG id) {
        return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, Probe::proc, NULLHANDLE, id, nullptr);
    }

    // The open dialog's view of one control; fails the test when there is none.
    static qpm::win::ControlView control(std::uint16_t id) {
        const auto dialog = qpm::win::activeDialog();
        if (dialog) {
            for (const auto& c : dialog->controls) {
                if (c.id == id) {
                    return c;
                }
            }
        }
        ADD_FAILURE() << "no control " << id;
        return {};
    }

    // An entry field as drawn: its text with `|` at the cursor and `{` at the other end of the
    // selection, if any.
    static std::string fieldDrawn(std::uint16_t id) {
        const qpm::win::ControlView c = control(id);
        // Built by appending: GCC 12 at -O3 takes insert() into a copied string for an
        // overlapping copy (-Wrestrict).
        std::string out;
        for (std::size_t at = 0; at <= c.text.size(); ++at) {
            if (at == c.cursor) {
                out += '|';
            }
            if (at == c.anchor && c.anchor != c.cursor) {
                out += '{';
            }
            if (at < c.text.size()) {
                out += c.text[at];
            }
        }
        return out;
    }

    static HWND activeHwnd() {
        const auto dialog = qpm::win::activeDialog();
        return dialog ? dialog->hwnd : NULLHANDLE;
    }

    FakeFrontEnd fe;
};

} // namespace wintest
