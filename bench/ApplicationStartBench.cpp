// SPDX-License-Identifier: Apache-2.0
// The window's cost beside a bare Qt window with the same widgets (a 200 x 200
// picture, a line of text, a push button, in the same fonts and places),
// built in the same tree and measured in the same run:
//
// - start-up: from spawning the program to its first painted frame, and the
//   peak resident memory of the process once it is painted;
// - idle: the CPU time the program uses over one idle second once painted;
// - drawing: one frame of the progress ring beside QPainter drawing the same
//   ring and arc directly, and the whole progress view beside a QPainter
//   frame with the same background, ring, arc and picture.
//
// Targets: start-up and memory at most 1.2 times the bare window's, no CPU
// while idle, a ring frame within 1.5 times the bare QPainter arc.
//
// The programs measured are this one, started again in a child mode, on the
// offscreen platform.

#include "Controller/DuplicateView/HXDuplicateBackLayer.h"
#include "Controller/DuplicateView/HXDuplicateDropView.h"
#include "RatioReporter.h"
#include "app/MainMenu.h"
#include "kit/ApplicationMain.h"
#include "kit/Interface.h"
#include "kit/NamedImage.h"
#include "kit/Transaction.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

// ---- In the child: build a window, report its first frame ----------------

long peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double cpuMicroseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// After the window's first paint: says so at once, then either the peak
// memory or, after a second of idling, the CPU time that second cost, and
// quits.
class FirstFrameProbe : public QObject {
public:
    FirstFrameProbe(QWidget& window, bool measureIdle)
        : measureIdle_(measureIdle)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, [this] { afterFirstFrame(); }); // once it is drawn
        }
        return false;
    }

private:
    void afterFirstFrame()
    {
        say("painted");
        if (!measureIdle_) {
            say("peak " + std::to_string(peakResidentKilobytes()));
            QCoreApplication::exit(0);
            return;
        }
        // Let the first turns settle, then idle for a second.
        QTimer::singleShot(250, this, [this] {
            const double before = cpuMicroseconds();
            QTimer::singleShot(1000, this, [before] {
                say("idle " + std::to_string(cpuMicroseconds() - before));
                QCoreApplication::exit(0);
            });
        });
    }

    bool measureIdle_;
    bool painted_ = false;
};

int runApplication(int argc, char** argv, bool measureIdle)
{
    std::unique_ptr<FirstFrameProbe> probe;
    const int status = kit::applicationMain(argc, argv, [&](kit::Interface& nib) {
        loadMainMenu(nib);
        probe = std::make_unique<FirstFrameProbe>(*nib.mainWindow(), measureIdle);
    });
    probe.reset();
    return status;
}

// The same widgets, sizes and fonts in a plain frameless window.
int runBareWindow(int argc, char** argv, bool measureIdle)
{
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setWindowTitle(QStringLiteral("WireLurker Scanner"));
    window.resize(400, 420);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    window.setFont(font);

    QLabel picture(&window);
    picture.setGeometry(100, 64, 200, 200);
    picture.setAlignment(Qt::AlignCenter);
    picture.setPixmap(QPixmap(QStringLiteral(":/pictures/defaults.svg")));
    QLabel text(QStringLiteral("WireLurker病毒爆发，一键查杀！"), &window);
    text.setGeometry(16, 286, 368, 30);
    text.setAlignment(Qt::AlignCenter);
    font.setPointSize(15);
    text.setFont(font);
    QPushButton button(QStringLiteral("开始扫描"), &window);
    button.setGeometry(130, 340, 140, 42);
    font.setPointSize(14);
    button.setFont(font);

    FirstFrameProbe probe(window, measureIdle);
    window.show();
    return QApplication::exec();
}

int runChild(const std::string& which, bool measureIdle, char* program)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    char* argv[] = {program, nullptr};
    return which == "app" ? runApplication(1, argv, measureIdle)
                          : runBareWindow(1, argv, measureIdle);
}

// ---- In the benchmark: start children and read what they say -------------

struct ChildRun {
    double secondsToFirstFrame = 0;
    std::map<std::string, double> said;
};

std::optional<ChildRun> startChild(const std::string& which, bool measureIdle)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::string mode = "--child=" + which + (measureIdle ? ",idle" : "");
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), mode.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }

    ChildRun result;
    FILE* output = fdopen(pipeFds[0], "r");
    char line[256];
    while (output && std::fgets(line, sizeof line, output)) {
        const std::string text(line, strcspn(line, "\n"));
        if (text == "painted") {
            result.secondsToFirstFrame =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } else if (const auto space = text.find(' '); space != std::string::npos) {
            result.said[text.substr(0, space)] = std::stod(text.substr(space + 1));
        }
    }
    if (output)
        std::fclose(output);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || result.secondsToFirstFrame == 0)
        return std::nullopt;
    return result;
}

// The program and the bare window start in turn, so that whatever else the
// machine is doing weighs on both alike.
void BM_WindowStartBesideBareWindow(benchmark::State& state)
{
    struct Totals {
        double seconds = 0;
        double fastest = 0;
        double peak = 0;
    };
    std::map<std::string, Totals> totals;
    bool appFirst = false;
    for (auto _ : state) {
        appFirst = !appFirst;
        for (const char* which : appFirst ? std::array{"app", "bare"} : std::array{"bare", "app"}) {
            auto run = startChild(which, false);
            if (!run) {
                state.SkipWithError("a child did not paint its window");
                return;
            }
            Totals& t = totals[which];
            t.seconds += run->secondsToFirstFrame;
            t.peak += run->said["peak"];
            if (t.fastest == 0 || run->secondsToFirstFrame < t.fastest)
                t.fastest = run->secondsToFirstFrame;
            if (std::string(which) == "app")
                state.SetIterationTime(run->secondsToFirstFrame);
        }
    }
    const double n = static_cast<double>(state.iterations());
    const Totals& app = totals["app"];
    const Totals& bare = totals["bare"];
    state.counters["bare_ms"] = benchmark::Counter(bare.seconds / n * 1000);
    state.counters["start_ratio"] = benchmark::Counter(app.seconds / bare.seconds);
    // The least disturbed starts of each.
    state.counters["fastest_ratio"] = benchmark::Counter(app.fastest / bare.fastest);
    state.counters["app_peak_kB"] = benchmark::Counter(app.peak / n);
    state.counters["bare_peak_kB"] = benchmark::Counter(bare.peak / n);
    state.counters["peak_ratio"] = benchmark::Counter(app.peak / bare.peak);
}

void idle(benchmark::State& state, const std::string& which)
{
    double cpu = 0;
    for (auto _ : state) {
        auto run = startChild(which, true);
        if (!run) {
            state.SkipWithError("the child did not paint its window");
            return;
        }
        cpu += run->said["idle"];
    }
    state.counters["idle_cpu_us"] =
        benchmark::Counter(cpu / static_cast<double>(state.iterations()));
}

void BM_Baseline_BareWindowIdleSecond(benchmark::State& state)
{
    idle(state, "bare");
}
void BM_WindowIdleSecond(benchmark::State& state)
{
    idle(state, "app");
}

// ---- Drawing, in this process --------------------------------------------

QApplication& offscreenApplication()
{
    static int argc = 1;
    static char name[] = "application_start_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *application;
}

// The progress view at 0.8, as a scan leaves it before its last stage ends.
HXDuplicateDropView& progressView()
{
    offscreenApplication();
    static HXDuplicateDropView* view = [] {
        auto* made = new HXDuplicateDropView;
        made->resize(200, 200);
        made->awakeFromNib();
        made->setProgressValue(0.8);
        kit::Transaction::flush();
        kit::Transaction::setDisableActions(true);
        made->setProgressValue(0.81); // shown at once, no animation to wait for
        kit::Transaction::flush();
        return made;
    }();
    return *view;
}

QImage canvas()
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void BM_RingFrame(benchmark::State& state)
{
    const HXDuplicateBackLayer& ring = *progressView().duplicateBackLayer();
    QImage image = canvas();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0, 200);
        painter.scale(1, -1);
        ring.render(painter);
    }
    benchmark::DoNotOptimize(image.bits());
}

void drawBareRing(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1, 1, 198, 198);
    painter.setPen(QPen(QColor(0xD0, 0xDB, 0xE0), 1.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    painter.setPen(QPen(QColor(0x50, 0xB4, 0x65), 1.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(circle, 90 * 16, static_cast<int>(-0.81 * 360 * 16));
}

void BM_Baseline_QPainterArc(benchmark::State& state)
{
    QImage image = canvas();
    for (auto _ : state) {
        QPainter painter(&image);
        drawBareRing(painter);
    }
    benchmark::DoNotOptimize(image.bits());
}

void BM_ProgressViewFrame(benchmark::State& state)
{
    HXDuplicateDropView& view = progressView();
    QImage image = canvas();
    for (auto _ : state)
        view.render(&image);
    benchmark::DoNotOptimize(image.bits());
}

void BM_Baseline_QPainterFrame(benchmark::State& state)
{
    offscreenApplication();
    const QImage picture = kit::NamedImage::imageNamed(QStringLiteral("defaults"));
    QImage image = canvas();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, 200, 200), QColor::fromRgbF(0.988, 0.992, 0.992, 0.9));
        drawBareRing(painter);
        painter.drawImage(QPointF(30, 30), picture);
    }
    benchmark::DoNotOptimize(image.bits());
}

BENCHMARK(BM_WindowStartBesideBareWindow)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareWindowIdleSecond)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowIdleSecond)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_QPainterArc)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_QPainterFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgressViewFrame)->Unit(benchmark::kMicrosecond);

// Prints, after the usual table, each measurement as a ratio of its baseline.
class StartRatios : public RatioReporter {
    void reportRatios() const override
    {
        reportCounter("start-up to first frame", "start_ratio", 1.2);
        reportCounter("fastest start-up", "fastest_ratio", 1.2);
        reportCounter("peak memory", "peak_ratio", 1.2);
        reportRatio("ring frame", "BM_RingFrame", "BM_Baseline_QPainterArc", 1.5);
        reportRatio("progress view frame", "BM_ProgressViewFrame", "BM_Baseline_QPainterFrame", 0);
        for (const char* name : {"BM_WindowIdleSecond", "BM_Baseline_BareWindowIdleSecond"}) {
            if (const auto cpu = counter(name, "idle_cpu_us"))
                std::printf("%-40s %.1f ms CPU over an idle second\n", name, *cpu / 1000);
        }
    }

    // One of the ratios the start-up beside the bare window counts itself.
    void reportCounter(const char* what, const char* name, double target) const
    {
        if (const auto ratio = counter("BM_WindowStartBesideBareWindow", name))
            std::printf("%-24s %.2f x the bare form (target: at most %.1f)\n", what, *ratio,
                        target);
    }
    void reportRatio(const char* what, const char* run, const char* baseline, double target) const
    {
        const auto ratio = timeRatio(run, baseline);
        if (!ratio)
            return;
        std::printf("%-24s %.2f x the bare form", what, *ratio);
        if (target > 0)
            std::printf(" (target: at most %.1f)", target);
        std::printf("\n");
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strncmp(argv[1], "--child=", 8) == 0) {
        const std::string mode = argv[1] + 8;
        const bool measureIdle = mode.ends_with(",idle");
        return runChild(mode.substr(0, mode.find(',')), measureIdle, argv[0]);
    }
    benchmark::Initialize(&argc, argv);
    StartRatios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
