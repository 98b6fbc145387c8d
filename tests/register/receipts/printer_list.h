// A printer object whose installed printers are a fixed list, every one of them recording what it is sent.
#pragma once

#include <memory>
#include <utility>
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

}  // namespace receipts_test
