/*
 * Reads a workbook in a child process, so that a crash or runaway use of memory or time ends the
 * child and not the caller. The parent, read_workbook_isolated, puts the bytes in a memory file,
 * starts this same executable with a flag, collects the encoded answer from a pipe until a
 * deadline, and then judges the exit status before decoding. The child is caught by
 * reader_child_hook before main(), limits itself, reads, answers and exits. The two sides share
 * the flag, the order of the arguments, the exit statuses and the wire encoding, so these have to
 * change together.
 */
#include "devserver/workbooks/workbook_isolation.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "devserver/workbooks/workbook_wire.h"

// Handed to posix_spawn, so the child runs with this process's environment.
extern char** environ;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells of AddressSanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__,
// which the child tests beside this macro. The two conditions are nested because a preprocessor
// without __has_feature could not parse the call.
#define VIRELANT_HAS_ASAN 1
#endif
#endif
#ifndef VIRELANT_HAS_ASAN
#define VIRELANT_HAS_ASAN 0
#endif

namespace devserver {

namespace {

constexpr const char* kChildFlag = "--read-workbook";
// The child's exit statuses: an answer written, or none.
constexpr int kExitWrote = 0;
// Also used when the answer cannot be written or an unexpected exception arrives. The parent
// treats every status but kExitWrote alike.
constexpr int kExitNoInput = 3;

// A file descriptor closed when this goes out of scope.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    // Closes what is held before taking the new descriptor. Without an argument it leaves -1
    // behind, so the destructor does not close the same number twice.
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Ties the destroy call to the scope, so each early return after the setup still releases the
// actions.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

// write() may take only part of the bytes, so this goes on from where it stopped and retries when
// a signal interrupts. A result of 0 counts as failure, as the loop could otherwise spin without
// progress.
bool write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

WorkbookProblem storage_problem() {
    return {"storage", "No se pudo preparar la lectura del archivo."};
}

WorkbookProblem unreadable() {
    return {"unreadable_file",
            "No se pudo leer el archivo: su contenido está dañado o no es un libro de Excel válido."};
}

WorkbookProblem too_slow(const ReaderProcessLimits& process) {
    return {"read_timeout",
            "La lectura del archivo tardó más de " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(process.wall).count()) +
                " segundos y se detuvo."};
}

WorkbookProblem too_big(const ReaderProcessLimits& process) {
    // Whole mebibytes: the default of 3 GiB reads as 3072.
    return {"workbook_too_large", "El archivo necesita más de " +
                                      std::to_string(process.memory_bytes / (1024 * 1024)) +
                                      " MB de memoria para leerse y no se pudo leer."};
}

// Stops the child for good and collects it.
int kill_and_reap(pid_t pid) {
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so a blocking wait is enough here. Without it the dead
    // child would stay behind as a zombie.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The reader process: stopped and collected when this goes out of scope unless it was
// collected already, so no path out of the reading (an exception among them) leaves it.
class ReaderChild {
public:
    explicit ReaderChild(pid_t pid) : pid_(pid) {}
    ~ReaderChild() {
        if (!reaped_) {
            kill_and_reap(pid_);
        }
    }
    ReaderChild(const ReaderChild&) = delete;
    ReaderChild& operator=(const ReaderChild&) = delete;

    // Its status once it ended; none while it runs.
    std::optional<int> ended() {
        // With WNOHANG waitpid answers 0 while the child runs, and that, like an interruption,
        // comes back as no status, so the caller asks again. Any other failure gives -1, which the
        // caller takes as an unreadable file.
        int status = 0;
        const auto done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            return status;
        }
        if (done < 0 && errno != EINTR) {
            reaped_ = true;  // not ours to wait for (nothing left to collect)
            return -1;
        }
        return std::nullopt;
    }
    int stop() {
        // Marked first so that the destructor does not signal the pid again: once collected, the
        // number may belong to another process.
        reaped_ = true;
        return kill_and_reap(pid_);
    }

private:
    pid_t pid_;
    bool reaped_ = false;
};

// Sets the soft and the hard bound together, so an unprivileged process cannot raise the limit
// again.
void limit(int resource, rlim_t value) {
    const rlimit bound{value, value};
    ::setrlimit(resource, &bound);
}

std::uint64_t number_argument(const char* text, std::uint64_t fallback) {
    if (text == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    const auto value = std::strtoull(text, &end, 10);
    // The whole text has to be a number: "12x" and "" both give the fallback.
    return end != text && *end == '\0' ? value : fallback;
}

// Before main(): glibc hands initialisers the program's arguments.
__attribute__((constructor)) void reader_child_hook(int argc, char** argv, char** /*envp*/) {
    // The call does not return, so the program's own main() never starts in a reader child.
    if (argc >= 2 && argv != nullptr && argv[1] != nullptr && std::strcmp(argv[1], kChildFlag) == 0) {
        run_workbook_reader_child(argc, argv);
    }
}

}  // namespace

const ReaderProcessLimits& default_reader_process_limits() {
    static const ReaderProcessLimits limits;
    return limits;
}

void run_workbook_reader_child(int argc, char** argv) {
    // 0 means no limit, and it is also what a missing or malformed argument gives.
    const auto memory = number_argument(argc > 2 ? argv[2] : nullptr, 0);
    const auto cpu = number_argument(argc > 3 ? argv[3] : nullptr, 0);
    // Limits first, before a byte of the file is looked at. AddressSanitizer reserves
    // terabytes of shadow memory, so its builds go without the address-space limit.
#if !defined(__SANITIZE_ADDRESS__) && !VIRELANT_HAS_ASAN
    if (memory > 0) {
        limit(RLIMIT_AS, memory);
    }
#endif
    if (cpu > 0) {
        limit(RLIMIT_CPU, cpu);
    }
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_NOFILE, 16);
    std::string bytes;
    try {
        char buffer[64 * 1024];
        for (;;) {
            const auto got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                std::_Exit(kExitNoInput);
            }
            if (got == 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        // Uses the default workbook limits, as the caller's are not passed along; the parent
        // applies those when it decodes.
        const auto answer = encode_read(read_workbook(bytes));
        std::string().swap(bytes);
        std::_Exit(write_all(STDOUT_FILENO, answer) ? kExitWrote : kExitNoInput);
    } catch (const std::bad_alloc&) {
        // Swapping frees the buffer, where clear() would keep it. Room is needed before encoding
        // the problem, because a second bad_alloc thrown inside this handler would not reach the
        // catch below.
        std::string().swap(bytes);
        const auto answer =
            encode_read(WorkbookProblem{"workbook_too_large", std::string(kOutOfMemoryDetail)});
        std::_Exit(write_all(STDOUT_FILENO, answer) ? kExitWrote : kExitNoInput);
    } catch (...) {
        std::_Exit(kExitNoInput);
    }
}

GridsOrProblem read_workbook_isolated(std::string_view bytes, const ReaderProcessLimits& process,
                                      const WorkbookLimits& limits) {
    // The file reaches the child as a memory file on its standard input: no pipe
    // to keep fed, no path on disk.
    Fd input(::memfd_create("virelant-workbook", MFD_CLOEXEC));
    // The child's standard input shares this descriptor's file offset, so without the rewind it
    // would start at the end and read nothing.
    if (input.get() < 0 || !write_all(input.get(), bytes) || ::lseek(input.get(), 0, SEEK_SET) != 0) {
        return storage_problem();
    }
    int pipe_fds[2] = {-1, -1};
    // Close-on-exec keeps both ends out of any other program started meanwhile; a stray copy of
    // the write end would hold back the end of file awaited below. The copies made by dup2 do not
    // carry the flag.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return storage_problem();
    }
    Fd answer_read(pipe_fds[0]);
    Fd answer_write(pipe_fds[1]);

    SpawnActions actions;
    // The actions run in the order they are added, so both copies have to be made before the
    // closing of higher descriptors takes away their sources.
    posix_spawn_file_actions_adddup2(actions.get(), input.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), answer_write.get(), STDOUT_FILENO);
    // Nothing else of this process (its sockets, its database) reaches the child.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
    std::string memory = std::to_string(process.memory_bytes);
    // At least 1, because the child takes 0 as no limit.
    std::string cpu = std::to_string(std::max<std::int64_t>(1, process.cpu.count()));
    std::string program = "/proc/self/exe";
    std::string flag = kChildFlag;
    // The order the child expects: flag, memory in bytes, processor time in seconds.
    char* child_argv[] = {program.data(), flag.data(), memory.data(), cpu.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), actions.get(), nullptr, child_argv, environ) != 0) {
        return storage_problem();
    }
    ReaderChild child(pid);
    // The pipe reports its end only when no write end is left open, so keeping ours would make the
    // loop below wait until the deadline.
    answer_write.reset();
    input.reset();

    // One deadline on the monotonic clock covers both reading the answer and waiting for the exit,
    // so changes to the system time do not move it.
    const auto deadline = std::chrono::steady_clock::now() + process.wall;
    std::string answer;
    char buffer[64 * 1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            child.stop();
            return too_slow(process);
        }
        pollfd waiting{answer_read.get(), POLLIN, 0};
        // Waits a second at most, which keeps the value within an int; a time-out or an
        // interruption goes back to the deadline check.
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            child.stop();
            return storage_problem();
        }
        if (ready <= 0) {
            continue;
        }
        const auto got = ::read(answer_read.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The end of the pipe also comes when the child dies half way, so the answer may be cut
        // short; the exit status decides below whether it is used.
        if (got <= 0) {
            break;
        }
        // Checked before appending, so the answer held never grows past the limit.
        if (answer.size() + static_cast<std::size_t>(got) > process.max_answer_bytes) {
            child.stop();
            return unreadable();
        }
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    // The answer is complete once the child closed its end; it ends right after.
    int status = 0;
    for (;;) {
        // A closed pipe does not mean the process is gone, so its end is polled for every
        // millisecond with the deadline still in force.
        if (const auto ended = child.ended()) {
            if (*ended < 0) {
                return unreadable();
            }
            status = *ended;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            child.stop();
            return too_slow(process);
        }
        ::usleep(1000);
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // The processor-time limit ends the child with SIGXCPU (SIGKILL past the hard one).
        if (signal == SIGXCPU || signal == SIGKILL) {
            return too_slow(process);
        }
        return unreadable();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != kExitWrote) {
        return unreadable();
    }
    // Only the generic out-of-memory detail is reworded below; a workbook_too_large problem that
    // names its own limit passes through as it is.
    auto read = decode_read(answer, limits);
    // The child cannot know which limit it ran into: ours to name.
    if (const auto* problem = std::get_if<WorkbookProblem>(&read); problem != nullptr &&
                                                                   problem->kind == "workbook_too_large" &&
                                                                   problem->detail == kOutOfMemoryDetail) {
        return too_big(process);
    }
    return read;
}

}  // namespace devserver
