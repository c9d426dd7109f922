/*
 * Copies the contents of a SQLite file into the store the server was started with, provided that
 * store is the PostgreSQL one. The checks run from cheap to costly: argument count, kind of
 * target, file, then the read. The whole source is held in memory before CopyIn is called, so an
 * unreadable file never reaches the target. Failures go to err with a nonzero status, the counts
 * of a finished copy to out.
 */
#include "dataserver/store/Migration.h"

#include "dataserver/store/PostgresDrawStore.h"
#include "dataserver/store/SqliteReader.h"

#include <filesystem>

int migrateCommand(CDrawStore& target, const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err)
{
    if (arguments.size() != 1) {
        err << "migrate needs the SQLite database file to copy\n";
        return 2;
    }
    auto* postgres = dynamic_cast<CPostgresDrawStore*>(&target);
    if (!postgres) {
        err << "migrate copies into PostgreSQL: give --database postgresql://USER@HOST:PORT/DB\n";
        return 2;
    }
    const std::string& file = arguments[0];
    std::error_code error;
    // The error_code overload does not throw; a missing or inaccessible path gives false and ends
    // in the message below.
    if (!std::filesystem::is_regular_file(file, error)) {
        err << "migrate: " << file << " is not a database file\n";
        return 1;
    }
    std::string problem;
    // A copy leaves its source as it was: the file is read as it stands, never migrated.
    const std::optional<CStoreContent> content = readSqliteDatabase(file, &problem);
    if (!content) {
        err << "migrate: cannot read " << file << (problem.empty() ? "" : ": " + problem) << '\n';
        return 1;
    }
    const std::optional<CCopyReport> report = postgres->CopyIn(*content, &problem);
    if (!report) {
        err << "migrate: nothing copied: " << problem << '\n';
        return 1;
    }
    out << "migrate: " << report->drawsAdded << " draws added, " << report->drawsUpdated << " updated, "
        << report->drawsKept << " already stored; " << report->predictionsCopied << " predictions and "
        << report->noticesCopied << " notices copied\n";
    // Predictions and notices were still copied in this case, so the status stays 0.
    if (report->sampleSkipped)
        out << "migrate: the sample history was not copied: the database holds real results\n";
    return 0;
}
