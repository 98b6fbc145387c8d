/*
 * Lets a program start only when it obtains its lock in the given folder, and tells the user in a
 * box when it does not. The caller owns the lock returned; null means the box has already been
 * shown.
 */
#include "common/onecopy.h"

#include "common/filenames.h"
#include "common/officerules.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace suite {

// A program not listed here is shown under the very name it was passed.
std::string ProgramCaption(std::string_view program) {
    if (program == fn::NetworkSetupProgram) return "Selvo 2000 Network Setup";
    if (program == fn::LabelProgram) return "Code Name: Vixel";
    if (program == fn::IntegratorProgram) return "Selvo 2000 Data Integrator";
    if (program == fn::ConversionProgram) return "Selvo 2000 Conversion Routines";
    if (program == fn::OfficeProgram) return "Selvo Office";
    return std::string(program);
}

std::unique_ptr<dev::InstanceLock> TakeProgramLock(std::string_view program, const std::string& lockFolder) {
    return TakeProgramLock(program, lockFolder, "Selvo 2000");
}

std::unique_ptr<dev::InstanceLock> TakeProgramLock(std::string_view program, const std::string& lockFolder,
                                                   const std::string& boxTitle) {
    std::unique_ptr<dev::InstanceLock> lock;
    try {
        lock = dev::InstanceLock::TryAcquire(program, lockFolder);
    } catch (const rt::RuntimeError& e) {
        // Not another copy: "<caption> cannot start.  " and the reason, never "already running".
        ui::MsgBox(ProgramCaption(program) + " cannot start.  " + e.description(), ui::vbCritical, boxTitle);
        // Leaving here matters: the lock is still null, so going on would also show the "already
        // running" box, which is meant for a null returned without an error.
        return nullptr;
    }
    if (!lock) ui::MsgBox(ProgramCaption(program) + " is already running.", ui::vbInformation, boxTitle);
    return lock;
}

}  // namespace suite
