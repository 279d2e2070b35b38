#include "cli/generate_command.hpp"

#include <cstddef>
#include <filesystem>
#include <iostream>
#include <utility>

#include "cli/derive_parser.hpp"
#include "cli/finish.hpp"
#include "cli/generate_options.hpp"
#include "cli/output_directories.hpp"
#include "cli/pending_file.hpp"
#include "meta/warnings.hpp"
#include "report/visible_message.hpp"

namespace vorn_cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view generate_details =
    "\n"
    "Checks the grammar as vorn check does and writes a C++ parser for it: a header and a\n"
    "source file, or one header.\n"
    "\n"
    "  --name NAME            the parser type (a C++ identifier; required)\n"
    "  --namespace NS         put everything in namespace NS (e.g. acme::json)\n"
    "  GRAMMAR                a grammar file, as with --grammar\n"
    "  -                      the grammar text on standard input (once)\n"
    "  --grammar PATH         a grammar file, resolved against the manifest directory and then\n"
    "                         its src/ subdirectory; may be repeated\n"
    "  --grammar-inline TEXT  grammar text; may be repeated, mixed with --grammar in order\n"
    "  --manifest-dir DIR     where grammar paths resolve (default: $VORN_MANIFEST_DIR, else .)\n"
    "  --out PREFIX           write PREFIX.hpp and PREFIX.cpp\n"
    "  --header FILE          write the header to FILE (with --source, or --header-only)\n"
    "  --source FILE          write the source to FILE\n"
    "  --header-only          write one header holding everything\n"
    "  --no-include-grammar   do not embed the grammar texts in the header\n"
    "  --no-views             leave the typed views (namespace views, parse_view) out\n"
    "  --forms FORMS          fast (the default): the rules with the fast passes applied;\n"
    "                         plain: one call per grammar expression, for stepping through\n"
    "                         in a debugger\n"
    "  --depfile FILE         write a Make/Ninja dependency file listing the grammar files\n"
    "\n"
    "At least one grammar source is required, and --out or --header. After --, every argument\n"
    "is a grammar file, even - or one starting with -. The grammar sources are joined in\n"
    "command-line order. Missing directories above the outputs are made; each file is written "
    "under a\n"
    "temporary name and renamed into place once all are written, so a failed run writes\n"
    "nothing.\n"
    "\n"
    "Exit status: 0 when the files are written, 1 for a bad grammar or a file that cannot be\n"
    "read or written (the error goes to standard error), 2 for a bad command line.\n";

// A path in Make/Ninja dependency syntax, quoted as compilers write their dependency files: a
// space gets a backslash and the backslashes just before it are doubled (2N+1 backslashes and a
// space read as N backslashes and a space), `#` gets a backslash, `$` is doubled. Any other
// backslash stands for itself in both tools, so it is written as it is.
std::string depfile_path(const fs::path& path) {
    std::string out;
    std::size_t backslashes = 0;
    for (const char c : path.string()) {
        if (c == ' ') {
            out.append(backslashes + 1, '\\');
        } else if (c == '#') {
            out += '\\';
        } else if (c == '$') {
            out += '$';
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
        out += c;
    }
    return out;
}

}  // namespace

std::string generate_help() {
    return std::string(generate_usage()) + '\n' + std::string(generate_details);
}

void run_generate(const std::vector<std::string_view>& arguments) {
    const GenerateCommand command = parse_generate_command(arguments);
    const DerivedParser parser = derive_parser(command);

    // Declared before the files, so that a failed run removes their temporary files first
    // and then the directories made for them.
    OutputDirectories directories;
    directories.make_parents(command.header);
    if (command.source) {
        directories.make_parents(*command.source);
    }
    if (command.depfile) {
        directories.make_parents(*command.depfile);
    }
    std::vector<PendingFile> files;
    files.emplace_back(command.header, parser.code.header);
    if (command.source) {
        files.emplace_back(*command.source, parser.code.source);
    }
    if (command.depfile) {
        std::string rule = depfile_path(command.header);
        if (command.source) {
            rule += " " + depfile_path(*command.source);
        }
        rule += ":";
        for (const fs::path& dependency : parser.grammar_paths) {
            rule += " " + depfile_path(fs::absolute(dependency).lexically_normal());
        }
        files.emplace_back(*command.depfile, rule + "\n");
    }
    // A rename can still fail (a directory in the way): then the files already renamed into
    // place are removed again, so that a failed run leaves no output at all.
    std::size_t committed = 0;
    try {
        for (; committed < files.size(); ++committed) {
            files[committed].commit();
        }
    } catch (...) {
        for (std::size_t i = 0; i < committed; ++i) {
            files[i].remove_target();
        }
        throw;
    }
    directories.keep();
    if (!parser.warnings.empty()) {
        std::cerr << "warning: " << vorn_report::visible_message(parser.warnings) << '\n';
    }
    // See Note [leaving the trees to the system].
    finish(0);
}

}  // namespace vorn_cli
