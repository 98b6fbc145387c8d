// A printer object whose installed printers are a fixed list, every one of them recording what it is sent;
// the texts a recording printer was sent.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/print/recording.h"

namespace receipts_test {

inline std::unique_ptr<prn::Printer> PrinterOver(std::vector<prn::PrinterInfo> printers) {
    auto rec = std::make_shared<prn::Recording>();
    return std::make_unique<prn::Printer>(
        [rec](const prn::PrinterInfo&) -> std::unique_ptr<prn::Backend> {
            return std::make_unique<prn::RecordingBackend>(rec);
        },
        std::move(printers));
}

// The texts printed on the recording printer, job after job.
inline std::vector<std::string> PrintedTexts(const prn::Recording& recording) {
    std::vector<std::string> texts;
    for (const prn::RecordedJob& job : recording.jobs)
        for (const prn::RecordedPage& page : job.pages)
            for (const prn::RecordedItem& item : page.items)
                if (const auto* t = std::get_if<prn::RecordedText>(&item)) texts.push_back(t->text);
    return texts;
}

}  // namespace receipts_test
