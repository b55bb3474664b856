// Messages per second through the receive path (framed, scrambled, read over loopback, parsed,
// filed) beside a plain parse of the same JSON texts; prints the ratio of the two. Two cases:
// pushes filed in their queue, and replies filed in their rows and delivered to a callback.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Net/JsonWriter.h"
#include "Net/MessageReader.h"
#include "Net/ZQSocket.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LogHelper.h"
#include "platform/HostConfig.h"

namespace {

constexpr int kMessages = 20000;
// Replies wait in the registry, which is searched front to back: a batch of a home screen's size
// many times over, not one registry of thousands.
constexpr int kReplies = 2000;

// The rate of each case by name; with repetitions the median.
std::map<std::string, double> rates;

Json::Value chatMessage(int i) {
    Json::Value m(Json::objectValue);
    m["cmd"] = 3002;
    m["uid"] = Json::Int64(1000000000000LL + i);
    m["name"] = "player" + std::to_string(i % 97);
    m["text"] = "hello there, this is chat line " + std::to_string(i);
    m["time"] = 1700000000 + i;
    return m;
}

// Chat pushes of a typical size, then a re-login push that marks the end of the batch.
std::vector<std::string> pushTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < kMessages - 1; ++i) texts.push_back(JsonWriter::writeLine(chatMessage(i)));
    Json::Value last(Json::objectValue);
    last["cmd"] = 10;
    texts.push_back(JsonWriter::writeLine(last));
    return texts;
}

// Successful replies to a ranking request, each carrying a short list.
std::vector<std::string> replyTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < kReplies; ++i) {
        Json::Value m(Json::objectValue);
        m["cmd"] = 1057;
        m["result"] = 0;
        for (int k = 0; k < 3; ++k) m["list"].append(chatMessage(i * 3 + k));
        texts.push_back(JsonWriter::writeLine(m));
    }
    return texts;
}

// Each case starts from a tidy heap: the batch a run leaves behind is freed by the main thread
// into the heap the next run's receive thread allocates from, and allocating afresh by walking
// that many cold free chunks is a cost of the bench's start-over, not of the receive path. Untimed,
// and done before the plain parse too.
void tidyHeap() {
    malloc_trim(0);
}

std::string framed(const std::vector<std::string>& texts) {
    std::string out;
    for (std::string t : texts) {
        pXorCoding(t);
        const unsigned n = static_cast<unsigned>(t.size());
        out.push_back(static_cast<char>((n + 2) >> 8));
        out.push_back(static_cast<char>((n + 2) & 255));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(n & 255));
        out += t;
    }
    return out;
}

bool setUp() {
    static bool ok = [] {
        auto loaded = platform::HostConfig::load(GAME_SOURCE_DIR "/tools/devserver/dev-host.json");
        if (!loaded.ok()) return false;
        platform::HostConfig::setCurrent(loaded.config);
        LogHelper::getInstance()->setLevel(1);
        return true;
    }();
    return ok;
}

// A reply owner as a screen would be: reads what it needs from the reply it is given.
class RankingScreen : public engine::Ref {
  public:
    int delivered = 0;
    long long sum = 0;
    void responseEvent(int, const Json::Value& reply) {
        ++delivered;
        for (const Json::Value& row : reply["list"]) sum += row["time"].asInt64();
    }
};

// Writes `wire` from a loopback peer to a fresh connection and times until done() holds, with
// main() run in between as the main thread's frames; before() runs on the new socket first.
template <class Before, class Main, class Done>
void runWire(benchmark::State& state, const std::string& wire, int messages, Before before, Main main,
             Done done) {
    if (!setUp()) {
        state.SkipWithError("no host configuration");
        return;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    socklen_t len = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        state.SkipWithError("no loopback listener");
        return;
    }
    const unsigned port = ntohs(addr.sin_port);

    for (auto _ : state) {
        tidyHeap();
        auto socket = std::make_unique<ZQSocket>();
        before(*socket);
        if (!socket->Connect("127.0.0.1", port)) {
            state.SkipWithError("connect failed");
            break;
        }
        const int peer = ::accept(listener, nullptr, nullptr);
        const auto start = std::chrono::steady_clock::now();
        std::thread writer([&] {
            size_t sent = 0;
            while (sent < wire.size()) {
                const ssize_t k = ::send(peer, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
                if (k <= 0) break;
                sent += static_cast<size_t>(k);
            }
        });
        // A lost connection must not hang the run.
        const auto deadline = start + std::chrono::seconds(60);
        while (!done(*socket) && std::chrono::steady_clock::now() < deadline) {
            main(*socket);
            std::this_thread::yield();
        }
        const auto end = std::chrono::steady_clock::now();
        ::shutdown(peer, SHUT_RDWR);
        writer.join();
        ::close(peer);
        if (!done(*socket)) {
            state.SkipWithError("the batch did not arrive");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        socket.reset();
    }
    ::close(listener);
    state.SetItemsProcessed(state.iterations() * messages);
}

void plainParse(benchmark::State& state, const std::vector<std::string>& texts) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state) {
        tidyHeap();
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& t : texts) {
            Json::Value v;
            reader->parse(t.data(), t.data() + t.size(), &v, nullptr);
            benchmark::DoNotOptimize(v);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

// The receive thread's own one-pass reader alone, for what the path adds to its parse.
void onePassParse(benchmark::State& state, const std::vector<std::string>& texts) {
    for (auto _ : state) {
        tidyHeap();
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& t : texts) {
            Json::Value v;
            MessageReader::readCommon(t.data(), t.size(), &v);
            benchmark::DoNotOptimize(v);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

// Pushes: read, parsed and filed in their queue.
void BM_ReceivePath(benchmark::State& state) {
    setUp();
    const std::string wire = framed(pushTexts());
    runWire(
        state, wire, kMessages, [](ZQSocket&) {},
        // The main thread polls once per frame, as the client's does, rather than spinning beside
        // the receive thread.
        [](ZQSocket&) { std::this_thread::sleep_for(std::chrono::microseconds(500)); },
        [](ZQSocket& socket) { return socket.checkReLogin(); });
}

void BM_PlainParse(benchmark::State& state) {
    plainParse(state, pushTexts());
}

// Replies: read, parsed, filed in their rows and delivered to their owner's callback by the main
// thread's delivery pass.
void BM_ReplyPath(benchmark::State& state) {
    setUp();
    const std::string wire = framed(replyTexts());
    engine::RefPtr<RankingScreen> screen(new RankingScreen);
    screen->release();  // the holder keeps the only reference
    runWire(
        state, wire, kReplies,
        [&](ZQSocket& socket) {
            screen->delivered = 0;
            for (int i = 0; i < kReplies; ++i)
                socket.resistFunc(screen.get(), replyCallback(&RankingScreen::responseEvent), 1057, false);
        },
        // Frames much shorter than the real 1/60 s, so that delivery keeps up with the wire.
        [](ZQSocket& socket) {
            socket.PopCallFunc();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        },
        [&](ZQSocket&) { return screen->delivered == kReplies; });
    benchmark::DoNotOptimize(screen->sum);
}

void BM_ReplyPlainParse(benchmark::State& state) {
    plainParse(state, replyTexts());
}

void BM_OnePassParse(benchmark::State& state) {
    onePassParse(state, pushTexts());
}

void BM_ReplyOnePassParse(benchmark::State& state) {
    onePassParse(state, replyTexts());
}

// Keeps the rate of each case for the ratio lines.
class RateReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool aggregate = r.run_type == Run::RT_Aggregate;
            if (aggregate && r.aggregate_name != "median") continue;
            const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            if (seconds <= 0) continue;
            std::string name = r.run_name.function_name;
            const int count = name.find("Reply") != std::string::npos ? kReplies : kMessages;
            // A median, once there is one, wins over the single runs it sums up.
            if (aggregate || !medians.count(name)) rates[name] = count / seconds;
            if (aggregate) medians.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }

  private:
    std::set<std::string> medians;
};

void printRatio(const char* what, const char* path, const char* parse, const char* onePass) {
    const double a = rates[path], b = rates[parse], c = rates[onePass];
    if (a > 0 && b > 0)
        std::printf("%s: %.0f messages/s, plain parse: %.0f messages/s, ratio %.2f", what, a, b, a / b);
    if (a > 0 && b > 0 && c > 0) std::printf(" (one-pass reader alone: %.0f messages/s)", c);
    if (a > 0 && b > 0) std::printf("\n");
}

}  // namespace

BENCHMARK(BM_ReceivePath)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyPath)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyPlainParse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePassParse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyOnePassParse)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // By default each case runs several times, the cases interleaved at random, and the medians
    // are compared: a machine whose load drifts then slows every case alike. Flags given on the
    // command line replace these.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (argc == 1) args.insert(args.end(), {repetitions, interleave, aggregates});
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio("receive path", "BM_ReceivePath", "BM_PlainParse", "BM_OnePassParse");
    printRatio("reply path", "BM_ReplyPath", "BM_ReplyPlainParse", "BM_ReplyOnePassParse");
    benchmark::Shutdown();
    return 0;
}
