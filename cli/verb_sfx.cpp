// qxeng sfx: a setup executable is the setup program with the archive
// appended. A Windows program ("MZ") tells where its archive starts in the
// 32-bit value at 0x38; an ELF program needs nothing, the engine finds the
// archive at the end of the ELF image.
#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "archive/archive_ops.h"
#include "archive/archive_start.h"
#include "archive/product_description.h"
#include "commands/option_parser.h"
#include "common_options.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "osdep/file_io.h"
#include "osdep/temp_names.h"
#include "osdep/whole_writes.h"
#include "pass/update_context.h"
#include "verbs.h"

namespace {

constexpr size_t START_FIELD = 0x38;
constexpr size_t COPY_CHUNK = 64 * 1024;

int fail(const std::string& message) {
    std::fprintf(stderr, "qxeng: sfx: %s\n", message.c_str());
    return 1;
}

std::string reason() { return errno ? std::strerror(errno) : "input/output error"; }

bool read_whole(const char* path, std::vector<unsigned char>& bytes) {
    const int fd = qx_open(path, O_RDONLY);
    if (fd < 0) return false;
    unsigned char chunk[COPY_CHUNK];
    long n;
    while ((n = qx_read(fd, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const int saved = errno;
    qx_close(fd);
    errno = saved;
    return n == 0;
}

bool same_file(const char* a, const char* b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Writes program then the archive's bytes to out. An empty string, or what
// went wrong.
std::string write_executable(const char* out, const std::vector<unsigned char>& program,
                             const char* archive) {
    const int in = qx_open(archive, O_RDONLY);
    if (in < 0) return std::string("cannot open ") + archive + ": " + reason();
    const int fd = qx_open(out, O_WRONLY | O_CREAT | O_TRUNC, 0755);
    if (fd < 0) {
        const std::string why = std::string("cannot create ") + out + ": " + reason();
        qx_close(in);
        return why;
    }
    std::string error;
    if (qx_write_all(fd, program.data(), program.size()) != 0)
        error = std::string("cannot write ") + out + ": " + reason();
    unsigned char chunk[COPY_CHUNK];
    int64_t archive_bytes = 0;
    while (error.empty()) {
        const long n = qx_read(in, chunk, sizeof chunk);
        if (n < 0) error = std::string("cannot read ") + archive + ": " + reason();
        if (n <= 0) break;
        archive_bytes += n;
        if (qx_write_all(fd, chunk, static_cast<size_t>(n)) != 0)
            error = std::string("cannot write ") + out + ": " + reason();
    }
    if (error.empty() && archive_bytes == 0) error = std::string(archive) + " is empty";
    qx_close(in);
    if (qx_close(fd) != 0 && error.empty()) error = std::string("cannot write ") + out + ": " + reason();
    return error;
}

// Where the engine finds the archive inside path, or -1 (error code set)
// when no archive is recognised there.
int64_t archive_found_at(const char* path) {
    TARFILE* archive = taropen(path, OPEN_READ, VARIANT_RIRAZO);
    if (!archive) return -1;
    const int64_t start = archive_start_offset(archive);
    tar_close(archive);
    return start;
}

std::string engine_reason() {
    const char* text = error_text(engine_state->error);
    return text && *text ? text : "not recognised";
}

// Takes the long options (--name NAME or --name=NAME, ...) out of argv;
// what is left goes to the usual parser. An empty string, or the usage error.
std::string take_product_options(int& argc, char** argv, ProductInfo& p) {
    struct Option {
        const char* name;
        std::string* value;
    } options[] = {{"--name", &p.name},
                   {"--shortcut", &p.shortcut},
                   {"--register", &p.library},
                   {"--dir", &p.default_dir},
                   {"--icon", &p.icon}};
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool taken = false;
        for (Option& o : options) {
            const size_t n = std::strlen(o.name);
            if (arg == o.name) {
                if (i + 1 >= argc) return std::string(o.name) + " needs a value";
                *o.value = argv[++i];
                taken = true;
            } else if (arg.compare(0, n + 1, std::string(o.name) + "=") == 0) {
                *o.value = arg.substr(n + 1);
                taken = true;
            }
            if (taken) {
                if (o.value->empty()) return std::string(o.name) + " needs a value";
                // One value a line in the description.
                if (o.value->find_first_of("\r\n") != std::string::npos)
                    return std::string(o.name) + " cannot hold a line break";
                break;
            }
        }
        if (!taken) argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    const bool any = !p.shortcut.empty() || !p.library.empty() || !p.default_dir.empty() || !p.icon.empty();
    if (any && p.name.empty()) return "--shortcut, --register, --dir and --icon go with --name";
    if (!p.name.empty() && p.shortcut.empty()) return "--name needs --shortcut";
    for (const std::string* path : {&p.shortcut, &p.library, &p.icon})
        if (!path->empty() && !is_inner_path(*path))
            return "'" + *path + "' must be a relative path inside the installation";
    return "";
}

bool write_text(const std::string& path, const std::string& text) {
    const int fd = qx_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = qx_write_all(fd, text.data(), text.size()) == 0;
    return qx_close(fd) == 0 && ok;
}

bool copy_file(const char* from, const std::string& to) {
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

// A copy of the archive with the product's description added, in a
// directory of its own under the temporary directory, removed when done.
class DescribedArchive {
public:
    ~DescribedArchive() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    // An empty string, or what went wrong.
    std::string make(const char* archive, const ProductInfo& product) {
        char name[PATH_BUF];
        // The name is reserved as a file, then made a directory in its place.
        const int fd = make_temp_file(name);
        if (fd < 0) return "no temporary file for the product's description";
        qx_close(fd);
        std::remove(name);
        std::error_code ec;
        if (!std::filesystem::create_directory(name, ec)) return std::string("cannot create ") + name;
        dir_ = name;
        path_ = (std::filesystem::path(dir_) / "payload").string();
        if (!copy_file(archive, path_)) return std::string("cannot copy ") + archive;
        const std::string member = (std::filesystem::path(dir_) / PRODUCT_MEMBER).string();
        if (!write_text(member, product_description(product)))
            return "cannot write the product's description";
        // The member is stored under its bare name: added from its directory.
        const std::filesystem::path back = std::filesystem::current_path(ec);
        std::filesystem::current_path(dir_, ec);
        if (ec) return "cannot enter " + dir_;
        const char* names[] = {PRODUCT_MEMBER, nullptr};
        answer_update_questions(true);
        const int status = tar_update(path_.c_str(), names, UPDATE_REPLACE);
        std::filesystem::current_path(back, ec);
        if (status != 0) return "cannot add the product's description to the archive";
        return "";
    }
    const std::string& path() const { return path_; }

private:
    std::string dir_, path_;
};

int run_sfx(int argc, char** argv) {
    ProductInfo product;
    CommonOptions options{"sfx"};
    const std::string product_error = take_product_options(argc, argv, product);
    if (!product_error.empty()) return verb_usage_error(options, product_error.c_str());
    // No letters of its own: any other option is reported by name.
    if (int status = parse_verb_options(argc, argv, "", options)) return status;
    const int operands = argc - opt_state.optind;
    if (operands != 3)
        return verb_usage_error(
            options, "needs PROGRAM ARCHIVE OUT (the setup program, the archive, the installer to write)");
    const char* program_path = argv[opt_state.optind];
    const char* archive = argv[opt_state.optind + 1];
    const char* out = argv[opt_state.optind + 2];

    // Writing over an input would destroy it before it is read.
    if (same_file(out, program_path) || same_file(out, archive))
        return fail(std::string(out) + " is one of the inputs");

    // An installer whose archive the engine cannot read installs nothing.
    if (archive_found_at(archive) != 0)
        return fail(std::string(archive) + " is not an archive: " + engine_reason());

    DescribedArchive described;
    if (!product.name.empty()) {
        const std::string why = described.make(archive, product);
        if (!why.empty()) return fail(why);
        archive = described.path().c_str();
    }

    std::vector<unsigned char> program;
    errno = 0;
    if (!read_whole(program_path, program))
        return fail(std::string("cannot read ") + program_path + ": " + reason());
    if (program.empty()) return fail(std::string(program_path) + " is empty");

    if (program.size() >= 2 && program[0] == 'M' && program[1] == 'Z') {
        if (program.size() < START_FIELD + 4)
            return fail(std::string(program_path) + " is too short for a Windows program");
        if (program.size() > UINT32_MAX)
            return fail(std::string(program_path) + " is too large: the archive start does not fit");
        const uint32_t start = static_cast<uint32_t>(program.size());
        for (int i = 0; i < 4; ++i) program[START_FIELD + i] = static_cast<unsigned char>(start >> (8 * i));
    }

    errno = 0;
    const std::string error = write_executable(out, program, archive);
    if (!error.empty()) {
        std::remove(out);
        return fail(error);
    }
    // The mode asked for at creation is cut by the umask and left as it was
    // for a file that existed.
    std::error_code ec;
    std::filesystem::permissions(out, static_cast<std::filesystem::perms>(0755), ec);
    if (ec) return fail(std::string("cannot make ") + out + " executable: " + ec.message());

    // A program that carries data after its image already (a setup
    // executable made before) would hide the new archive behind the old one.
    const int64_t found = archive_found_at(out);
    if (found != static_cast<int64_t>(program.size())) {
        std::remove(out);
        return fail(std::string(program_path) +
                    " carries data after its program image: give the bare program");
    }
    return 0;
}

const VerbRegistration registration({"sfx", run_sfx});

}  // namespace
