// The Qt front end over the window services and the tiny program (tests/support), with an
// operator playing its real widgets: the fixture of the tests that open the tiny program's mixed
// dialog and look at what the widgets show beside what the manager holds.
#pragma once

#include "operator_driver.h"
#include "qt_app.h"

#include "support/tiny_program.h"
#include "win/frontend.h"
#include "win/switches.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>

namespace qttest {

class TinyDialogTest : public ::testing::Test {
  public:
    static qpm::win::ControlView view(std::uint16_t id) {
        const std::optional<qpm::win::DialogView> dialog = qpm::win::activeDialog();
        if (!dialog) {
            ADD_FAILURE() << "no dialog open";
            return {};
        }
        for (const qpm::win::ControlView& control : dialog->controls) {
            if (control.id == id) {
                return control;
            }
        }
        ADD_FAILURE() << "no control " << id;
        return {};
    }
    static std::uint16_t managerFocus() {
        const std::optional<qpm::win::DialogView> dialog = qpm::win::activeDialog();
        return dialog ? dialog->focusId : 0;
    }

  protected:
    TinyDialogTest() : frontEnd(nullptr), driver(frontEnd) {
        application();
        qpm::win::resetWindowServices();
        qpm::win::setModuleResources(&tinytest::tinyBundle());
        qpm::win::setFrontEnd(&frontEnd);
        tinytest::TinyProgram::log.clear();
    }
    ~TinyDialogTest() override {
        EXPECT_TRUE(driver.allStepsRan());
        qpm::win::setFrontEnd(nullptr);
        qpm::win::resetWindowServices();
        qpm::win::setModuleResources(nullptr);
    }

    // Opens the mixed dialog through the menu, then runs `steps` in it.
    void inDialog(std::initializer_list<std::function<void()>> steps) {
        driver.then([this] { driver.chooseMenu(tinytest::kLineMenu); });
        driver.then([this] { driver.chooseMenu(tinytest::kDialogItem); });
        for (const auto& step : steps) {
            driver.then(step);
        }
    }

    bool checkedOnScreen(std::uint16_t id) const {
        return static_cast<QRadioButton*>(driver.control(id))->isChecked();
    }
    QString textOnScreen(std::uint16_t id) const {
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(driver.control(id))) {
            return spin->text();
        }
        return static_cast<QLineEdit*>(driver.control(id))->text();
    }

    qpm::qtfe::QtFrontEnd frontEnd;
    OperatorDriver driver;
};

} // namespace qttest
