// Prints one table of a Jet 4 (Access) file, one line per row, in an encoding that survives any
// content: a header line "C", then "R" lines, then "E <rows>" once the whole table was read, so a
// reader can tell a complete dump from one cut short by a crash or a time limit.
//
// Fields are separated by a tab. Each field is "-" (no value), "=" followed by the text (UTF-8,
// with backslash, tab, CR and LF escaped as \\ \t \r \n), or, for date columns, "#" followed by
// the stored number of days since 1899-12-30 (libmdb's own date text is wrong before 1900 and in
// the year 9999).
//
// Exit codes: 0 done, 1 usage, 2 the file cannot be opened, 3 no such table.

// mdbtools.h includes glib inside extern "C", where its C++ parts do not compile; included first,
// glib keeps its own linkage.
#include <glib.h>

#include "core/base/BuildConfig.h"

#include <mdbtools.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t BindSize = 256 * 1024;

FILE *out = stdout;

enum ExitCode { Done = 0, Usage = 1, CannotOpen = 2, NoTable = 3 };

void putEscaped(const char *text, size_t length)
{
    std::string escaped;
    escaped.reserve(length + 8);
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\n':
            escaped += "\\n";
            break;
        default:
            escaped += c;
        }
    }
    std::fwrite(escaped.data(), 1, escaped.size(), out);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("morvica-jet4dump %s\n", BuildConfig::Version);
        return Done;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE TABLE\n", argv[0]);
        return Usage;
    }
    // libmdb prints its own complaints on standard output: they go to standard error, and the
    // dump to the real standard output.
    const int dumpFd = dup(STDOUT_FILENO);
    FILE *dump = dumpFd >= 0 ? fdopen(dumpFd, "w") : nullptr;
    if (!dump || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "cannot set up the output\n");
        return Usage;
    }
    out = dump;

    MdbHandle *mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!mdb) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return CannotOpen;
    }
    mdb_set_bind_size(mdb, BindSize);
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        std::fprintf(stderr, "cannot read the catalogue of %s\n", argv[1]);
        mdb_close(mdb);
        return CannotOpen;
    }
    MdbTableDef *table = mdb_read_table_by_name(mdb, argv[2], MDB_TABLE);
    if (!table) {
        std::fprintf(stderr, "no table %s\n", argv[2]);
        mdb_close(mdb);
        return NoTable;
    }
    mdb_read_columns(table);
    mdb_rewind_table(table);

    const unsigned int count = table->num_cols;
    std::vector<std::vector<char>> values(count, std::vector<char>(BindSize));
    std::vector<int> lengths(count, 0);
    std::fputs("C", out);
    for (unsigned int i = 0; i < count; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        mdb_bind_column(table, int(i + 1), values[i].data(), &lengths[i]);
        std::fputc('\t', out);
        putEscaped(col->name, std::strlen(col->name));
    }
    std::fputc('\n', out);

    unsigned long rows = 0;
    while (mdb_fetch_row(table)) {
        std::fputc('R', out);
        for (unsigned int i = 0; i < count; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
            std::fputc('\t', out);
            if (lengths[i] <= 0) {
                std::fputc('-', out);
            } else if (col->col_type == MDB_DATETIME && col->cur_value_start >= 0
                && col->cur_value_start + 8 <= int(sizeof mdb->pg_buf)) {
                std::fprintf(out, "#%.17g", mdb_get_double(mdb->pg_buf, col->cur_value_start));
            } else {
                std::fputc('=', out);
                const size_t length = strnlen(values[i].data(), std::min(size_t(lengths[i]), BindSize - 1));
                putEscaped(values[i].data(), length);
            }
        }
        std::fputc('\n', out);
        ++rows;
    }
    std::fprintf(out, "E %lu\n", rows);
    std::fflush(out);
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return Done;
}
