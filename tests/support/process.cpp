/*
 * Runs a child program over three pipes, feeding its standard input while draining its output and
 * error through one poll loop, so that neither side stalls on a full pipe. It then waits for the
 * child and turns its exit into one status number. The path helpers join build-time folder names.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace rarove::test {

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& input, const std::vector<std::string>& env) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The child must drop its copy of the input's write end, or its standard input would never
        // reach end of file.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            close(fd);
        // Set after fork, so only the child's environment changes.
        for (const auto& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; the parent then sees status 127.
        _exit(127);
    }
    // Closing the unused ends lets reads see end of file once the child exits.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    // This applies to the whole test process: a write to a child that has already exited fails
    // instead of killing the process.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    // Empty input closes at once; poll skips entries whose fd is negative.
    if (input.empty()) {
        close(inPipe[1]);
        inPipe[1] = -1;
    }
    RunResult r;
    pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {inPipe[1], POLLOUT, 0}};
    // The two output pipes still open; the loop also runs while input remains to be written.
    int open = 2;
    while (open > 0 || fds[2].fd >= 0) {
        int n = poll(fds, 3, -1);
        if (n < 0) break;
        for (int k = 0; k < 2; ++k) {
            // A hang-up is read too, so a finished pipe gives a read of 0 and is closed.
            if (fds[k].fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP))) {
                char buf[65536];
                ssize_t got = read(fds[k].fd, buf, sizeof buf);
                if (got <= 0) {
                    close(fds[k].fd);
                    fds[k].fd = -1;
                    --open;
                } else {
                    (k == 0 ? r.out : r.err).append(buf, static_cast<size_t>(got));
                }
            }
        }
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = write(fds[2].fd, input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<size_t>(w);
            // A partial write keeps the pipe for the next round; an error or the last byte closes
            // it.
            if (w <= 0 || written == input.size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.status = 128 + WTERMSIG(status);
    return r;
}

std::string helperPath(const std::string& name) {
    return std::string(RAROVE_TEST_BIN_DIR) + "/" + name;
}

std::string cliPath() {
    return RAROVE_CLI_PATH;
}

}  // namespace rarove::test
