#pragma once
// Runs a program as a child and measures it: its wall-clock time and the peak of its
// resident set as the kernel reports it when the child is waited for. That peak includes
// the resident set of the parent at the moment it started the child, so it is an upper
// bound of the child's own.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

struct MeasuredRun {
    int exitCode = -1; // -1 when the child did not end by itself
    QByteArray err;
    qint64 elapsedMs = 0;
    long peakKb = 0;
};

// Runs `program` with `arguments`, standard input from /dev/null and standard error kept,
// in this process's environment without the variables named in `unset` and with the
// "NAME=value" settings of `set`. A child still running after `runawayMs` is killed.
inline MeasuredRun runMeasured(const QString& program, const QStringList& arguments,
                               const QStringList& unset, const QStringList& set, qint64 runawayMs) {
    MeasuredRun run;
    QTemporaryFile errors;
    if (!errors.open())
        return run;
    std::vector<QByteArray> argumentBytes = {program.toLocal8Bit()};
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    QStringList left = unset;
    std::vector<QByteArray> settings;
    for (const QString& setting : set) {
        left.append(setting.section(QLatin1Char('='), 0, 0));
        settings.push_back(setting.toLocal8Bit());
    }
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable) {
        const QByteArray name = QByteArray(*variable).split('=').first();
        if (!left.contains(QString::fromLocal8Bit(name)))
            envp.push_back(*variable);
    }
    for (QByteArray& setting : settings)
        envp.push_back(setting.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors.handle(), 2);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (timer.elapsed() > runawayMs) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            break;
        }
        usleep(10'000);
    }
    run.elapsedMs = timer.elapsed();
    run.peakKb = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    errors.seek(0);
    run.err = errors.readAll();
    return run;
}
