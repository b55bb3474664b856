// Messages per second through the receive path (framed, scrambled, read over loopback, parsed,
// filed) beside a plain parse of the same JSON texts; prints the ratio of the two.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Net/JsonWriter.h"
#include "Net/ZQSocket.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LogHelper.h"
#include "platform/HostConfig.h"

namespace {

constexpr int kMessages = 20000;

double receiveRate = 0;
double parseRate = 0;

// Chat pushes of a typical size, then a re-login push that marks the end of the batch.
std::vector<std::string> messageTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < kMessages - 1; ++i) {
        Json::Value m(Json::objectValue);
        m["cmd"] = 3002;
        m["uid"] = Json::Int64(1000000000000LL + i);
        m["name"] = "player" + std::to_string(i % 97);
        m["text"] = "hello there, this is chat line " + std::to_string(i);
        m["time"] = 1700000000 + i;
        texts.push_back(JsonWriter::writeLine(m));
    }
    Json::Value last(Json::objectValue);
    last["cmd"] = 10;
    texts.push_back(JsonWriter::writeLine(last));
    return texts;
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

void BM_ReceivePath(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no host configuration");
        return;
    }
    const std::string wire = framed(messageTexts());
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
        auto socket = std::make_unique<ZQSocket>();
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
        while (!socket->checkReLogin() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        const auto end = std::chrono::steady_clock::now();
        ::shutdown(peer, SHUT_RDWR);
        writer.join();
        if (!socket->checkReLogin()) {
            state.SkipWithError("the batch did not arrive");
            ::close(peer);
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        ::close(peer);
        socket.reset();
    }
    ::close(listener);
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_PlainParse(benchmark::State& state) {
    const std::vector<std::string> texts = messageTexts();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& t : texts) {
            Json::Value v;
            reader->parse(t.data(), t.data() + t.size(), &v, nullptr);
            benchmark::DoNotOptimize(v);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

// Keeps the rates of the two runs for the ratio line.
class RateReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            if (seconds <= 0) continue;
            const double rate = kMessages / seconds;
            if (r.benchmark_name().find("BM_ReceivePath") == 0) receiveRate = rate;
            if (r.benchmark_name().find("BM_PlainParse") == 0) parseRate = rate;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_ReceivePath)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParse)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (receiveRate > 0 && parseRate > 0) {
        std::printf("receive path: %.0f messages/s, plain parse: %.0f messages/s, ratio %.2f\n", receiveRate,
                    parseRate, receiveRate / parseRate);
    }
    benchmark::Shutdown();
    return 0;
}
