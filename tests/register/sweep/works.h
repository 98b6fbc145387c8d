// Another register on the flow's store, for the stations sweep's whole pieces of work (sweep::StationWork):
// a second touch register with a program folder of its own (root/app2), whose station file names the flow's
// data folder as its server path, under a station name of its own (its drawer row, its journal notes), the
// sample cashier signed on. It answers its own boxes and windows: its sweep::Person stands as the prompt
// service and modal driver while it lives, and the flow's person again after.
//
//   register_sweep::OtherRegister other(at);
//   if (!other.up()) return false;
//   other.r.enter("1002");
//   other.r.tender(other.person, "100.00");
#pragma once

#include <string>
#include <string_view>

#include "common/filenames.h"
#include "common/stationfile.h"
#include "platform/devices/station.h"
#include "tests/register/sweep/station.h"

namespace register_sweep {

// The station name the other register goes by.
inline constexpr const char* kOtherStationName = "REGISTER2";

// The other register's program folder (root/app2), laid afresh from the flow's station: its station file
// with the flow's data folder as the server path (and no server marker: it is not the data machine), and
// the flow's station settings (touch keys, station cells, card program, fonts, devices) as they stand.
inline sweep::Places OtherPlaces(const sweep::Places& at) {
    sweep::Places two{at.root, at.root / "app2", at.root / "app2" / "posdata", at.out};
    sweep::fs::remove_all(two.program);
    sweep::fs::create_directories(two.data);
    namespace fn = suite::fn;
    for (std::string_view name : {fn::PKeys, fn::LocalDef, fn::Charge, fn::Fonts, fn::TouchDefs, fn::Monitor, fn::DeviceMap,
                                  fn::DrawerCodes}) {
        std::error_code ec;  // a file the flow's station has not is not laid
        sweep::fs::copy_file(at.data / name, two.data / name, ec);
    }
    StationSettingsRecord s;
    (void)suite::ReadStationFile((at.data / "Sdata.tvy").string(), s);
    s.ServerMode = 0;
    s.ServerPath = at.data.string() + "/";
    suite::WriteStationFile((two.data / "Sdata.tvy").string(), s);
    return two;
}

class OtherRegister {
public:
    explicit OtherRegister(const sweep::Places& at) : places_(OtherPlaces(at)), name_(kOtherStationName), r(places_, person) {}
    // The other register is left running, as a station on the network stays on after its sale: it is not
    // ended, whose ending would close every window of this process, the flow's among them (a program's
    // ending closes all of its own windows).
    ~OtherRegister() { r.cr.reset(); }
    OtherRegister(const OtherRegister&) = delete;
    OtherRegister& operator=(const OtherRegister&) = delete;

    bool up() const { return r.up(); }

private:
    sweep::Places places_;
    dev::ScopedStationName name_;

public:
    sweep::Person person;
    Station r;
};

}  // namespace register_sweep
