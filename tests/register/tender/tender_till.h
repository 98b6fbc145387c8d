// The sales window of the sample store with a test's part run inside the tender window.
#pragma once

#include <functional>

#include "platform/ui/keys.h"
#include "register/core/numbering.h"
#include "register/tender/tender.h"
#include "tests/register/sales/till.h"

namespace till {

struct TenderingTill : Till {
    // F8 with the window's part of the test run inside it; Cancel closes it unless the part did. `direct`:
    // the number taken and the window opened as F8 does, without F8 (the keyboard build's F8 says that the
    // tender's keyboard form is to come).
    void tender(const std::function<void(Tender&)>& inside, bool direct = false) {
        modals.Expect("Tender", [inside](QDialog& d) {
            auto& t = static_cast<Tender&>(d);
            inside(t);
            if (t.isVisible()) t.Command2_Click();
        });
        if (direct) {
            BumpTNum(st, BumpMode::Take, nullptr);
            cr->OpenTender();
        } else {
            ui::SendKey(cr->Text1, ui::vbKeyF8);
        }
    }
};

}  // namespace till
