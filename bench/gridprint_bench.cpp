// The grid window's File > Print of table 0 of a store of 200,000 products (every column the grid shows,
// on the pages of its bands), on a store in a temporary folder on the local disk:
//   BM_GridPrintToFile: into a PDF file chosen in the table window's Print Setup (goal: under 30 s);
//   BM_GridPrintToQueue: to a laser queue of a print server of the bench's own (cupsd, its queue stopped,
//     so the job is spooled whole and stays there) (goal: under 30 s).
// Each from the menu's command to the job delivered. Counters: "median_ms"; "document_kb", the size of the
// document delivered; "idle_rss_kb", the resident size with the window open before the print;
// "peak_rss_growth_kb", how far the resident size rose above it during the print (goal: under 100 MB).
// Beside each print, in the same process and in turn with it, its bare side: the same rows read with plain
// SQLite, a statement down the table for each band of columns, and drawn by QPdfWriter and QPainter into a
// PDF file on pages of the same size, margins, row height, bands and rows per page: the page header, the
// headings on their grey box, each cell's text as the glyphs of the font (from one QRawFont, set at the
// advances of its glyphs, numbers to the right), a line under each row and the column lines. Counters
// "bare_ms", the median of the bare prints, and "ratio", the median of each print over the bare one beside it ("ratio_max" the highest), "bare_pages" the bare
// side's page count. The same in the CPU time of the program's thread: "cpu_ms", "bare_cpu_ms", "cpu_ratio"
// and "cpu_ratio_max" (a queue's cupsd and a file's disk are not in them).
// GRIDPRINT_PRODUCTS=n prints a store of n products instead (a shorter run to profile).
// A print that fails shows its box, which no benchmark answers: the program stops there.
// Run: build/bench/gridprint_bench (needs the cups-daemon package for the queue).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "bench/office_bench.h"
#include "bench/office_grid_bench.h"
#include "office/dbwindow/dbmain.h"
#include "office/main/rooms.h"
#include "platform/print/font.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/modal.h"
#include "tests/support/print_server.h"

namespace {

const int kProducts = std::getenv("GRIDPRINT_PRODUCTS") ? std::atoi(std::getenv("GRIDPRINT_PRODUCTS")) : 200000;

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore store("gridprint_bench_" + std::to_string(kProducts),
                                             [](sqlite3* h) { benchstore::AddGridProducts(h, kProducts); });
    return store;
}

// The peak resident size measured from here on.
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The CPU time of this thread so far, in milliseconds (a machine under load stretches the wall time of both
// sides unevenly; the print and its bare side run on this thread only, but for the print's row count).
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A column of the grid as the bare side prints it.
struct BareColumn {
    std::string field, caption;
    double width = 0;  // twips
    bool right = false;
};

// The columns the window's grid shows, in their order, with the numbers' columns to the right.
std::vector<BareColumn> ShownColumns(DBMain& w) {
    ui::BoundGrid& g = *w.TDBGrid1;
    std::vector<int> cols;
    for (int c = 0; c < g.colCount(); ++c)
        if (!g.isColumnHidden(c)) cols.push_back(c);
    std::sort(cols.begin(), cols.end(), [&](int a, int b) { return g.columnOrder(a) < g.columnOrder(b); });
    std::vector<BareColumn> shown;
    for (int c : cols) {
        const int type = static_cast<int>(w.Data1.Recordset().Fields(g.columnField(c)).Type());
        shown.push_back({g.columnField(c), g.columnCaption(c), static_cast<double>(g.columnWidthTwips(c)),
                         type >= 2 && type <= 7});
    }
    return shown;
}

// The bare side: the grid's rows printed into `pdf` with nothing of the program between SQLite and Qt.
// The page count.
int BarePrint(const std::string& storeFile, const std::vector<BareColumn>& shown, double points, const std::string& pdf) {
    // The office's bounds for the allocator in its documents (otherwise Qt's PDF writer grows the heap and
    // gives it back at every page), so that the two sides differ only by the program.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    constexpr double kDpi = 1200, kLeft = 720, kTop = 720, kRight = 720, kBottom = 1080, kPad = 45;
    const auto dev = [](double twips) { return twips * kDpi / 1440.0; };
    QPdfWriter writer(QString::fromStdString(pdf));
    writer.setResolution(static_cast<int>(kDpi));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QFont font("Liberation Sans");
    font.setPointSizeF(points);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    QFont italic = font;
    italic.setItalic(true);
    QPainter painter(&writer);
    const QRawFont raw = QRawFont::fromFont(QFont(font, &writer));
    // The print's geometry: a row is the font's line (as the printer layer measures it) and 60 twips; a column
    // at least as wide as its heading and its margins, at most the page's width.
    prn::Font measured;
    measured.size = points;
    const double rowHeight = prn::Measure(measured).lineHeight + 60;
    const double pageWidth = 8.5 * 1440, pageHeight = 11 * 1440;
    const double usable = std::max(1440.0, pageWidth - kLeft - kRight);
    const double headingsTop = kTop + 2 * rowHeight, firstRowTop = headingsTop + rowHeight;
    const int perPage = std::max(1, static_cast<int>(std::floor((pageHeight - kBottom - firstRowTop) / rowHeight)));

    // The glyphs of a text at (x, y) twips, set at their advances, added to the run being gathered.
    QList<quint32> glyphs;
    QList<QPointF> positions;
    const auto widthOf = [&](const QString& text) {
        const QList<quint32> g = raw.glyphIndexesForString(text);
        double w = 0;
        for (const QPointF& a : raw.advancesForGlyphIndexes(g)) w += a.x();
        return w;
    };
    const auto add = [&](const QString& text, double x, double y) {
        const QList<quint32> g = raw.glyphIndexesForString(text);
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(g);
        double at = dev(x);
        for (qsizetype i = 0; i < g.size(); ++i) {
            glyphs.append(g[i]);
            positions.append(QPointF(at, dev(y) + raw.ascent()));
            at += advances[i].x();
        }
    };
    const auto flush = [&] {
        if (glyphs.empty()) return;
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter.setPen(Qt::black);
        painter.drawGlyphRun(QPointF(0, 0), run);
        glyphs.clear();
        positions.clear();
    };

    std::vector<BareColumn> widened = shown;
    for (BareColumn& c : widened) c.width = std::min(usable, std::max(c.width, prn::MeasureWidth(measured, c.caption) + 2 * kPad));
    const std::vector<BareColumn>& columns = widened;
    // The bands: as many columns as fit the page's width.
    std::vector<std::pair<size_t, size_t>> bands;
    for (size_t c = 0; c < columns.size();) {
        size_t end = c;
        double w = 0;
        while (end < columns.size() && (end == c || w + columns[end].width <= usable)) w += columns[end++].width;
        bands.emplace_back(c, end);
        c = end;
    }
    sqlite3* h = nullptr;
    sqlite3_open_v2(storeFile.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    int page = 0;
    for (const auto& [first, end] : bands) {
        std::string sql = "SELECT ";
        for (size_t c = first; c < end; ++c) sql += (c > first ? ", \"" : "\"") + columns[c].field + "\"";
        sql += " FROM product1 ORDER BY rowid";
        sqlite3_stmt* st = benchstore::Prepare(h, sql.c_str());
        bool more = sqlite3_step(st) == SQLITE_ROW;
        while (more) {
            if (page++ > 0) writer.newPage();
            painter.setFont(italic);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(dev(kLeft), dev(kTop) + QFontMetricsF(italic, &writer).ascent()),
                             QString("Product1 Database Table  Page: %1").arg(page));
            double x = kLeft;
            std::vector<double> xs;
            for (size_t c = first; c < end; ++c) xs.push_back(std::exchange(x, x + columns[c].width));
            const double right = x;
            double y = headingsTop;
            painter.fillRect(QRectF(dev(kLeft), dev(y), dev(right - kLeft), dev(rowHeight)), QColor(0xC0, 0xC0, 0xC0));
            painter.setPen(Qt::black);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(dev(kLeft), dev(y), dev(right - kLeft), dev(rowHeight)));
            for (size_t c = first; c < end; ++c) add(QString::fromStdString(columns[c].caption), xs[c - first] + kPad, y + 30);
            flush();
            y += rowHeight;
            const double top = y;
            for (int r = 0; r < perPage && more; ++r) {
                for (size_t c = first; c < end; ++c) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, static_cast<int>(c - first)));
                    if (!text || !*text) continue;
                    const QString t = QString::fromUtf8(text);
                    const double at = columns[c].right
                                          ? xs[c - first] + columns[c].width - kPad - widthOf(t) * 1440.0 / kDpi
                                          : xs[c - first] + kPad;
                    add(t, at, y + 30);
                }
                flush();
                y += rowHeight;
                painter.drawLine(QPointF(dev(kLeft), dev(y)), QPointF(dev(right), dev(y)));
                more = sqlite3_step(st) == SQLITE_ROW;
            }
            for (size_t c = first; c <= end; ++c) {
                const double at = c < end ? xs[c - first] : right;
                painter.drawLine(QPointF(dev(at), dev(top)), QPointF(dev(at), dev(y)));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    painter.end();
    return page;
}

// Prints the grid of a fresh window on `printer` once an iteration; `delivered` gives the document's size
// in bytes after each print.
template <class MakePrinter, class Delivered>
void PrintGrid(benchmark::State& state, MakePrinter makePrinter, Delivered delivered) {
    OfficeState st = benchstore::OfficeStateOf(TheStore());
    st.FormArgs.TableNumber = 0;
    OfficeRooms rooms(st);
    std::vector<double> ms, bare, ratios, cpu, bareCpu, cpuRatios;
    long idle = 0, growth = 0;
    int64_t bytes = 0;
    int barePages = 0;
    const std::string barePdf = TheStore().dir + "/bare.pdf";
    for (auto _ : state) {
        state.PauseTiming();
        auto w = benchstore::ShownGrid(st, rooms);
        w->printer = makePrinter();
        ui::DoEvents();
        idle = benchstore::ResidentKb();
        ResetPeak();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadCpuMs();
        w->filearray_Click(2);
        ms.push_back(benchstore::MsSince(t0));
        cpu.push_back(ThreadCpuMs() - c0);
        state.PauseTiming();
        growth = std::max(growth, benchstore::PeakResidentKb() - idle);
        bytes = delivered();
        const std::vector<BareColumn> columns = ShownColumns(*w);
        const double points = st.GridPrefs.PrintFontSize;
        w->Form_Unload();
        w.reset();
        const auto b0 = std::chrono::steady_clock::now();
        const double bc0 = ThreadCpuMs();
        barePages = BarePrint(TheStore().data + "/store.db", columns, points, barePdf);
        bare.push_back(benchstore::MsSince(b0));
        bareCpu.push_back(ThreadCpuMs() - bc0);
        ratios.push_back(ms.back() / bare.back());
        cpuRatios.push_back(cpu.back() / bareCpu.back());
        std::filesystem::remove(barePdf);
        state.ResumeTiming();
    }
    benchstore::ReportMedian(state, ms);
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["bare_ms"] = median(bare);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["cpu_ms"] = median(cpu);
    state.counters["bare_cpu_ms"] = median(bareCpu);
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.counters["cpu_ratio_max"] = *std::max_element(cpuRatios.begin(), cpuRatios.end());
    state.counters["bare_pages"] = barePages;
    state.counters["document_kb"] = static_cast<double>(bytes / 1024);
    state.counters["idle_rss_kb"] = static_cast<double>(idle);
    state.counters["peak_rss_growth_kb"] = static_cast<double>(growth);
}

void BM_GridPrintToFile(benchmark::State& state) {
    const std::string pdf = TheStore().dir + "/grid.pdf";
    std::filesystem::remove(pdf);
    PrintGrid(
        state,
        [&] {
            std::filesystem::remove(pdf);
            auto p = std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{});
            p->SetCurrent(prn::PdfFilePrinter(pdf));
            return p;
        },
        [&] { return static_cast<int64_t>(std::filesystem::file_size(pdf)); });
}
BENCHMARK(BM_GridPrintToFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GridPrintToQueue(benchmark::State& state) {
    testsupport::PrintServer server;
    if (!server.usable() || !server.AddLaserQueue("Laser")) {
        state.SkipWithError("cupsd cannot be started here (cups-daemon)");
        return;
    }
    PrintGrid(
        state,
        [&] {
            auto p = std::make_unique<prn::Printer>(prn::QueueBackend, prn::InstalledPrinters());
            for (const prn::PrinterInfo& info : p->Printers())
                if (info.deviceName == "Laser") p->SetCurrent(info);
            return p;
        },
        [&] {
            const auto jobs = server.Jobs("Laser");
            return jobs.empty() ? int64_t(0) : static_cast<int64_t>(jobs.back().kilobytes) * 1024;
        });
}
BENCHMARK(BM_GridPrintToQueue)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

#include "bench/qt_main.h"

POS_BENCHMARK_QT_MAIN()
