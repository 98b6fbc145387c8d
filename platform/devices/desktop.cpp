/*
 * Checks that a report exists, hands it to an injected opener and turns the outcome into a
 * message, which is empty for Shown.
 */
#include "platform/devices/desktop.h"

#include <filesystem>

#include <QDesktopServices>
#include <QUrl>

namespace dev {

FileOpener DesktopOpener() {
    return [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
}

ViewStatus OpenTextFile(const std::string& path, const FileOpener& opener) {
    // With ec, a failed lookup counts as NotFound instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return ViewStatus::NotFound;
    // An empty opener is tested first, since calling an empty std::function throws.
    if (!opener || !opener(path)) return ViewStatus::NotStarted;
    return ViewStatus::Shown;
}

std::string ViewMessage(ViewStatus status, const std::string& path) {
    switch (status) {
        case ViewStatus::Shown: return "";
        case ViewStatus::NotFound: return "The file " + path + " was not found.";
        case ViewStatus::NotStarted: return "No viewer could be started for " + path + ".";
    }
    return "";
}

}  // namespace dev
