// What the back office's benchmark programs share: the office's state over a benchmark store, as the
// main window's start-up sets its paths, with the grid's default display preferences.
#pragma once

#include "bench/bench_store.h"
#include "office/core/settings.h"
#include "office/core/state.h"

namespace benchstore {

inline OfficeState OfficeStateOf(const DataFolderStore& s) {
    OfficeState st;
    st.Station.AppPath = s.dir + "/app";
    st.Station.DataPath = s.data + "/";
    st.Station.RootPath = s.dir + "/app";
    st.Station.MessageTitle = office::kMessageTitle;
    st.StationSettings.RetryCount = 3;
    office::GridDefaults(st.GridPrefs);
    return st;
}

}  // namespace benchstore
