// Merging cards at 100,000 cards: a merge of 50 cards (with their notes and pictures) and its
// undo, each beside one update of the same 50 rows measured in the same run; and the merge
// groups after a duplicate check beside the check itself.
//   build/bench/bench_merge [--benchmark_filter=...]

#include "BenchDb.h"
#include "cards/SearchKeys.h"
#include "merge/CardMerge.h"
#include "search/Duplicates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace vlm;

namespace {

// Times a 50-card merge and its undo on one copy of the synthetic database, and the search for
// merge groups beside the duplicate check on a second copy whose search keys are recomputed. Each
// copy is opened on first use and stays in a function's static for the rest of the process, so
// later runs share it. The loops time their parts with secondsOf, add up the seconds and report
// averages and ratios as counters. Every merge iteration takes the same group, so it depends on
// the undo before it having put the cards back.
constexpr int kCards = 100000;
constexpr int kGroupSize = 50;

// Wall-clock seconds for a single call of work; results leave through the variables the lambda
// captures by reference.
double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

// A copy of the synthetic database that merges may change, with the merge tables as an open
// of the program makes them; the 50 cards of the group get notes and ten of them pictures.
Database& openMergeDb(QList<qint64>& group)
{
    static std::unique_ptr<Database> db;
    // Kept beside the connection because the ids are picked only on the first call; later calls
    // hand out the same group.
    static QList<qint64> cards;
    if (!db) {
        const QString path = bench::benchFileName(QStringLiteral("merge-%1").arg(kCards));
        // QFile::copy does not overwrite, so without the removal a run would go on with the file
        // that earlier merges had changed.
        QFile::remove(path);
        QFile::copy(bench::benchDatabase(kCards), path);
        db = std::make_unique<Database>();
        db->open(path, bench::kBenchKey);
        ensureMergeTables(*db);
        Transaction transaction(*db);
        for (int i = 0; i < kGroupSize; ++i) {
            // Offsets run from 1000 in steps of 1900 to 1000 + 49 * 1900 = 94100, which spreads
            // the group over the table and stays below kCards.
            const qint64 ids = db->scalar(QStringLiteral("select Ids from BusinessCard order by Ids limit 1 offset @o"),
                                      {{QStringLiteral("o"), 1000 + i * 1900}})
                                   .toLongLong();
            cards << ids;
            for (int n = 0; n < 2; ++n)
                db->exec(QStringLiteral("insert into ActiveList (CustId, ActiveDate, ActiveType, ActiveMemo) values "
                                        "(@c, '2024-01-02 03:04:05', 'Call', 'a note')"),
                    {{QStringLiteral("c"), ids}});
            // True for i = 0, 5, ... 45, ten cards in all; the fill letter differs for each of
            // them (a, f, k ... t), so no two pictures have equal bytes.
            if (i % 5 == 0)
                db->exec(QStringLiteral("insert into BcImage (BC_IDs, BcImage) values (@c, @b)"),
                    {{QStringLiteral("c"), ids}, {QStringLiteral("b"), QByteArray(30000, char('a' + i % 26))}});
        }
        transaction.commit();
    }
    group = cards;
    return *db;
}

// The ids go into the SQL text itself; being integers, they need no quoting.
QString idList(const QList<qint64>& ids)
{
    QStringList out;
    for (qint64 id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

void BM_MergeAndUndo50(benchmark::State& state)
{
    QList<qint64> group;
    Database& db = openMergeDb(group);
    double baseline = 0, propose = 0, merge = 0, undo = 0;
    for (auto _ : state) {
        // The baseline: one update of the 50 rows, as one transaction.
        baseline += secondsOf([&] {
            // The transaction opens and commits inside the timed lambda, so the baseline includes
            // the cost of the commit.
            Transaction transaction(db);
            // Setting Memo to itself keeps the data as it was, yet SQLite still writes the rows.
            db.exec(QStringLiteral("update BusinessCard set Memo=Memo where Ids in (%1)").arg(idList(group)));
            transaction.commit();
        });
        std::optional<MergePlan> plan;
        propose += secondsOf([&] { plan = MergePlan::propose(db, group); });
        qint64 id = 0;
        merge += secondsOf([&] { id = mergeCards(db, *plan); });
        undo += secondsOf([&] { undoMerge(db, id); });
        // Manual timing needs a value for each iteration; this constant is only a placeholder, and
        // the measured times are in the counters.
        state.SetIterationTime(0.001);
    }
    const double n = double(state.iterations());
    state.counters["update_50_rows_ms"] = baseline * 1000 / n;
    state.counters["propose_ms"] = propose * 1000 / n;
    state.counters["merge_ms"] = merge * 1000 / n;
    state.counters["undo_ms"] = undo * 1000 / n;
    // Both are totals over the same iterations, so the count cancels out.
    state.counters["merge_over_update"] = merge / baseline;
    state.counters["undo_over_update"] = undo / baseline;
}

// The synthetic cards carry simplified keys; the check and the groups must see the real ones.
// (The same file the duplicate check's benchmark makes.)
Database& openKeyed()
{
    static std::unique_ptr<Database> db;
    if (db)
        return *db;
    const QString path = bench::benchFileName(QStringLiteral("keyed-%1").arg(kCards));
    // The finished file is kept between runs. It is built under the .new name and renamed last, so
    // an interrupted build is never taken for a complete one.
    if (!QFile::exists(path)) {
        const QString partial = path + QStringLiteral(".new");
        QFile::remove(partial);
        QFile::copy(bench::benchDatabase(kCards), partial);
        Database keyed;
        keyed.open(partial, bench::kBenchKey);
        // All sources are read into memory first, so the select is finished and its statement gone
        // before the updates start.
        std::vector<std::pair<qint64, SearchKeySource>> rows;
        {
            Statement select(keyed, QStringLiteral("select Ids, %1 from BusinessCard").arg(searchKeySourceColumns().join(',')));
            while (select.step()) {
                // Ids is column 0, so the source column at list position 0 is read from result
                // column 1. A name absent from the list would give -1 + 1 = 0 and read Ids
                // instead.
                const SearchKeySource source
                    = searchKeySource([&](const QString& column) { return select.value(1 + int(searchKeySourceColumns().indexOf(column))).toString(); });
                rows.emplace_back(select.value(0).toLongLong(), source);
            }
        }
        Transaction transaction(keyed);
        for (const auto& [ids, source] : rows) {
            QStringList sets;
            QVariantMap params{{QStringLiteral("Ids"), ids}};
            // Each column name serves twice, as the target and as the parameter name, giving
            // "X=@X" for a column X.
            for (const auto& [column, value] : searchKeyColumnValues(source)) {
                sets << column + QStringLiteral("=@") + column;
                params.insert(column, value);
            }
            keyed.exec(QStringLiteral("update BusinessCard set %1 where Ids=@Ids").arg(sets.join(',')), params);
        }
        transaction.commit();
        keyed.close();
        QFile::rename(partial, path);
    }
    db = std::make_unique<Database>();
    db->open(path, bench::kBenchKey);
    // Outside the branch above, so a file that already existed gets the merge tables too.
    ensureMergeTables(*db);
    return *db;
}

// Runs the check and the grouping on the same database, fields and mode; only the grouping counts
// as the iteration's time.
void runGroupsAgainstCheck(benchmark::State& state, const DuplicateFields& fields)
{
    Database& db = openKeyed();
    const bool useAnd = state.range(0) != 0;
    double check = 0, groups = 0;
    qsizetype listed = 0, grouped = 0, groupCount = 0;
    for (auto _ : state) {
        check += secondsOf([&] { listed = findCardsWithDoubles(db, fields, useAnd)->size(); });
        const double g = secondsOf([&] {
            const QList<MergeGroup> found = *findMergeGroups(db, fields, useAnd);
            groupCount = found.size();
            // Reset on each pass, so the counter shows the cards of one search and not the sum
            // over the iterations.
            grouped = 0;
            for (const MergeGroup& group : found)
                grouped += group.cards.size();
        });
        groups += g;
        state.SetIterationTime(g);
    }
    const double n = double(state.iterations());
    state.counters["check_ms"] = check * 1000 / n;
    state.counters["groups_ms"] = groups * 1000 / n;
    state.counters["groups_over_check"] = groups / check;
    state.counters["listed"] = double(listed);
    state.counters["grouped"] = double(grouped);
    state.counters["groups"] = double(groupCount);
}

void BM_GroupsTypicalFields(benchmark::State& state)
{
    runGroupsAgainstCheck(
        state, {DuplicateField::Name, DuplicateField::CompanyName, DuplicateField::Tel, DuplicateField::Email});
}

void BM_GroupsAllFields(benchmark::State& state)
{
    runGroupsAgainstCheck(state,
        {DuplicateField::Name, DuplicateField::CompanyName, DuplicateField::CompanyAddress, DuplicateField::Tel,
            DuplicateField::Fax, DuplicateField::Email, DuplicateField::Msn, DuplicateField::Icq, DuplicateField::Aim});
}

void BM_GroupsTelAndEmail(benchmark::State& state)
{
    runGroupsAgainstCheck(state, {DuplicateField::Tel, DuplicateField::Email});
}

} // namespace

// The count is fixed because, at a constant 1 ms per iteration, the library would repeat the merge
// hundreds of times to fill its default minimum time.
BENCHMARK(BM_MergeAndUndo50)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
// The argument becomes useAnd: 0 runs with false, 1 with true, each as its own result line.
BENCHMARK(BM_GroupsTypicalFields)->ArgNames({"and"})->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupsAllFields)->ArgNames({"and"})->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupsTelAndEmail)->ArgNames({"and"})->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags, such as --benchmark_filter, out of argv before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
