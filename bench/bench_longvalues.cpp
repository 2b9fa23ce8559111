// Selecting cards whose name, memo and address hold a megabyte each, as the main window shows
// them (offscreen, the card grid at 1366 x 520 and the card preview beside it): the longest time
// from moving to a card until the grid and the preview are painted. The goal is under 50 ms
// whatever the values hold; the baseline is the same walk over cards with ordinary values.
//   build/bench/bench_longvalues

#include "BenchDb.h"
#include "cards/CardList.h"
#include "cards/ui/CardListModel.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "reports/ui/ReportView.h"
#include "mainwindow/ui/PreviewPanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include "TestPaths.h"

using namespace vlm;

namespace {

constexpr int kCards = 20;

// A database of kCards cards; every other one has values of valueSize characters.
QString longValueDatabase(int valueSize)
{
    const QString path = bench::benchFileName(QStringLiteral("long%1").arg(valueSize));
    if (QFile::exists(path))
        return path;
    const QString res = vlm::test::sourceDir() + QStringLiteral("/resources/database/");
    const QString partial = path + QStringLiteral(".new");
    QFile::remove(partial);
    makeDatabase(partial, bench::kBenchKey, res + QStringLiteral("schema.sql"), res + QStringLiteral("seed.sql"));
    {
        Database db;
        db.open(partial, bench::kBenchKey);
        for (int i = 1; i <= kCards; ++i) {
            const bool big = i % 2 == 0 && valueSize > 0;
            auto value = [&](const QString& start) {
                return big ? start + QString(valueSize, QLatin1Char('m')) : start + QString::number(i);
            };
            db.exec(QStringLiteral("insert into BusinessCard (Card_ID, FullName, LastName, CompanyName1, CompanyADD0, "
                                   "Memo, Pid, RecState) values (@i, @n, @n, @c, @a, @m, 1, 0)"),
                    {{QStringLiteral("i"), i},
                     {QStringLiteral("n"), value(QStringLiteral("Name "))},
                     {QStringLiteral("c"), QStringLiteral("Company %1").arg(i)},
                     {QStringLiteral("a"), value(QStringLiteral("Street "))},
                     {QStringLiteral("m"), value(QStringLiteral("Memo "))}});
        }
    }
    QFile::rename(partial, path);
    return path;
}

// Walks the list card by card, painting grid and preview after each move; the longest step.
double longestSelection(Database& db, const QString& programFolder)
{
    shared().AppFolder = programFolder;
    DataSet ds(db);
    CardListModel model(&ds);
    QTableView grid;
    setUpBandedCardGrid(&grid, &model);
    grid.resize(1366, 520);
    grid.show();
    PreviewPanel preview;
    preview.setCardList(&ds);
    preview.resize(600, 320);
    preview.show();
    CardList::applyQuery(ds, CardList::rootItem());
    ds.open();
    preview.loadPreviewTemplate(0);
    QApplication::processEvents();

    double longest = 0;
    for (int row = 0; row < ds.recordCount(); ++row) {
        QElapsedTimer t;
        t.start();
        ds.moveTo(row);
        grid.setCurrentIndex(model.index(row, 1));
        preview.drawPreview();
        grid.viewport()->repaint();
        preview.frxPreview1->repaint();
        QApplication::processEvents();
        longest = std::max(longest, double(t.nsecsElapsed()) / 1e6);
    }
    return longest;
}

void BM_SelectCardsWithLongValues(benchmark::State& state)
{
    // A program folder with the shipped preview templates.
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Resource"));
    QFile::link(vlm::test::sourceDir() + QStringLiteral("/resources/Fr"), folder.filePath(QStringLiteral("Resource/Fr")));
    const QString programFolder = folder.path() + QLatin1Char('/');

    Database plain;
    plain.open(longValueDatabase(0), bench::kBenchKey);
    Database large;
    large.open(longValueDatabase(int(state.range(0))), bench::kBenchKey);
    double worst = 0, base = 0;
    for (auto _ : state) {
        worst = std::max(worst, longestSelection(large, programFolder));
        base = std::max(base, longestSelection(plain, programFolder));
    }
    state.counters["longest_selection_ms"] = worst;
    state.counters["longest_selection_plain_ms"] = base;
}

} // namespace

BENCHMARK(BM_SelectCardsWithLongValues)->Arg(1 << 20)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
