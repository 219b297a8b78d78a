/*
 * Drives two local analytics services through one AnalyticsLog and checks the JSON lines in a
 * temporary folder against the records held in memory. Both services feed the same log, so their
 * events share one sequence and one time, the last one update() accepted. The file is read back
 * while the log is still open, so an event has to be in the file by the time its call returns.
 * Reports about bad input or an unusable file arrive through the captured log function and are
 * counted, so an unexpected report fails a test as surely as a missing one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/DeviceClock.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/LocalAnalyticsService.h"
#include "platform/services/LocalCustomAnalytics.h"

namespace scope {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() {
        folder = fs::temp_directory_path() /
                 ("scopeline_analytics_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of an interrupted run would change the results: the log appends to an existing
        // file and takes its launch number from it.
        fs::remove_all(folder);
    }
    ~AnalyticsTest() override { fs::remove_all(folder); }

    // The returned function holds this fixture's address. The logs that use it are locals of the
    // test bodies, so they are gone before the fixture is.
    ServiceLogFn capture() {
        return [this](ServiceLogLevel level, const std::string& line) {
            log.push_back(std::string(toString(level)) + ": " + line);
        };
    }
    // Reads the file afresh on each call. A last line without a newline still counts as a line,
    // and a missing file gives an empty list.
    std::vector<std::string> fileLines() const {
        std::ifstream in(folder / "analytics.jsonl");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path folder;
    std::vector<std::string> log;
};

TEST_F(AnalyticsTest, BothServicesWriteOneJsonLinePerEventInOrder) {
    AnalyticsLog events(folder / "profile", capture());
    // The log already has its path; moving folder afterwards only points fileLines() at the same
    // place.
    folder /= "profile";
    LocalAnalyticsService analytics(events);
    LocalCustomAnalytics second(events);
    ASSERT_TRUE(events.writingToFile());

    events.update(1.5);
    // 9000000000 is above the 32-bit limit of 2147483647, so a narrowed parameter would come back
    // as another number.
    analytics.logEvent("level_start", {{"level", 3}, {"attempt", 9000000000LL}});
    second.customData("shot", {{"weapon", std::string("rifle")}, {"distance", 412}});
    events.update(2.25);
    analytics.logEvent("level_end");

    const auto lines = fileLines();
    ASSERT_EQ(lines.size(), 3u);
    // The field order of the line format (the run fields follow in the next test).
    EXPECT_NE(lines[0].find(",\"time\":1.5,\"service\":\"analytics\",\"name\":\"level_start\",\"params\":{"),
              std::string::npos)
        << lines[0];
    const auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["params"]["attempt"].get<std::int64_t>(), 9000000000LL);
    const auto middle = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(middle["service"], "second");
    EXPECT_EQ(middle["params"]["weapon"], "rifle");
    EXPECT_EQ(middle["params"]["distance"], 412);
    const auto last = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(last["time"], 2.25);
    // An event logged without parameters still carries an empty object, so a reader finds "params"
    // on it too.
    EXPECT_TRUE(last["params"].is_object() && last["params"].empty());

    // Memory holds the same run, ordered across both services.
    const auto& all = events.events();
    ASSERT_EQ(all.size(), 3u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].sequence, i);
        // Serialising the record in memory must give the very text in the file, so the two cannot
        // drift apart.
        EXPECT_EQ(all[i].toJsonLine(), lines[i]);
    }
    EXPECT_EQ(all[1].service, AnalyticsServiceId::Second);
    EXPECT_EQ(all[1].intParam("distance"), 412);
    EXPECT_EQ(events.eventsFrom(AnalyticsServiceId::Analytics).size(), 2u);
    EXPECT_EQ(events.eventsNamed("shot").at(0).sequence, 1u);
    EXPECT_TRUE(log.empty());
}

TEST_F(AnalyticsTest, EachLineCarriesItsMomentRunSequenceAndVersion) {
    AnalyticsLog events(folder, capture());
    auto moment = *DeviceClock::parse("2026-01-05T09:00:01.25Z");
    // The clock reads moment by reference, so advancing the variable later changes the next stamp
    // without setting the clock again.
    events.setClock([&] { return moment; });
    events.setRun({"00ff", 3, "1.2.3"});
    LocalAnalyticsService analytics(events);
    events.update(1.25);
    analytics.logEvent("a", {{"k", 1}});
    // 1001 ms crosses a second boundary and leaves an odd millisecond: 01.250 becomes 02.251.
    moment += std::chrono::milliseconds(1001);
    analytics.logEvent("b");
    const auto lines = fileLines();
    ASSERT_EQ(lines.size(), 2u);
    // Comparing the whole line pins the field order, the lack of spaces and the three-digit
    // milliseconds, .25 being written as .250.
    EXPECT_EQ(lines[0],
              "{\"timestamp\":\"2026-01-05T09:00:01.250Z\",\"run\":\"00ff\",\"launch\":3,\"seq\":0,"
              "\"version\":\"1.2.3\",\"time\":1.25,\"service\":\"analytics\",\"name\":\"a\",\"params\":{\"k\":1}}");
    const auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second["timestamp"], "2026-01-05T09:00:02.251Z");
    EXPECT_EQ(second["seq"], 1);
}

TEST_F(AnalyticsTest, ALaunchFollowsTheLastLaunchInTheFileAndATornLineStaysApart) {
    fs::create_directories(folder);
    {
        // Binary mode keeps each newline a single byte on platforms that would otherwise translate
        // it.
        std::ofstream out(folder / "analytics.jsonl", std::ios::binary);
        out << "{\"launch\":4,\"seq\":0,\"name\":\"x\"}\n"
            << "{\"launch\":5,\"seq\":0,\"name\":\"y\"}\n"
            << "{\"launch\":6,\"seq\":0,\"na";  // killed mid-write
    }
    AnalyticsLog events(folder, capture());
    // The last complete line says launch 5, so the next is 6. Counting the torn line, which
    // already says 6, would give 7.
    EXPECT_EQ(events.nextLaunch(), 6u) << "the torn line does not count";
    EXPECT_EQ(events.run().launch, 6u);
    LocalAnalyticsService(events).logEvent("z");
    const auto lines = fileLines();
    // Two whole lines, the torn one and the new event make four. Without a line break before the
    // new event it would be glued to the torn text and neither could be parsed.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "{\"launch\":6,\"seq\":0,\"na") << "earlier lines are never rewritten";
    EXPECT_EQ(nlohmann::json::parse(lines[3])["launch"], 6);

    AnalyticsLog fresh(folder / "new", capture());
    EXPECT_EQ(fresh.nextLaunch(), 1u);
    AnalyticsLog memory;
    EXPECT_EQ(memory.nextLaunch(), 1u);
}

TEST_F(AnalyticsTest, AppendsToTheLinesOfEarlierRuns) {
    {
        // The inner scope closes the first log before the second one opens the same file.
        AnalyticsLog run(folder, capture());
        LocalAnalyticsService(run).logEvent("first_run");
    }
    AnalyticsLog run(folder, capture());
    LocalAnalyticsService(run).logEvent("second_run");
    const auto lines = fileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["name"], "second_run");
    EXPECT_EQ(run.events().size(), 1u);  // memory holds this run only
}

TEST_F(AnalyticsTest, UnopenableFileIsReportedOnceAndEventsStayInMemory) {
    fs::create_directories(folder);
    // The temporary stream closes at the end of the statement and leaves a plain file, so no
    // folder can be made at that path.
    std::ofstream(folder / "blocker") << "a file where the folder should be";
    AnalyticsLog events(folder / "blocker", capture());
    LocalAnalyticsService analytics(events);
    LocalCustomAnalytics second(events);
    analytics.logEvent("a");
    second.customData("b", {{"x", 1}});
    analytics.logEvent("c");
    EXPECT_FALSE(events.writingToFile());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("blocker"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("in memory"), std::string::npos) << log[0];
    ASSERT_EQ(events.events().size(), 3u);
    EXPECT_EQ(events.events()[2].name, "c");
}

TEST_F(AnalyticsTest, BadEventsAreReportedAndLinesStayValidJson) {
    AnalyticsLog events(folder, capture());
    LocalAnalyticsService analytics(events);
    LocalCustomAnalytics second(events);

    analytics.logEvent("");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("empty name"), std::string::npos) << log[0];
    EXPECT_TRUE(events.events().empty());

    // The later value wins but the key keeps its first place, and the empty key is dropped: k, j,
    // k, "" becomes k=3, j=2.
    analytics.logEvent("dup", {{"k", 1}, {"j", 2}, {"k", 3}, {"", 4}});
    const AnalyticsRecord& dup = events.events().at(0);
    ASSERT_EQ(dup.params.size(), 2u);
    EXPECT_EQ(dup.params[0].first, "k");
    EXPECT_EQ(dup.intParam("k"), 3);
    EXPECT_EQ(log.size(), 3u);  // the repeated key and the empty key

    // The bytes 0xff and 0xfe never occur in UTF-8, and the parser below throws on invalid UTF-8.
    // Only the readable start is compared, which leaves open what stands in for the bad bytes.
    second.customData("bytes", {{"text", std::string("ok \xff\xfe end")}});
    const auto lines = fileLines();
    ASSERT_EQ(lines.size(), 2u);
    const auto parsed = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(parsed["params"]["text"].get<std::string>().substr(0, 3), "ok ");
}

TEST(AnalyticsClock, StampsNeverGoBackwards) {
    std::vector<std::string> log;
    AnalyticsLog events([&](ServiceLogLevel, const std::string& l) { log.push_back(l); });
    LocalAnalyticsService analytics(events);
    // After 10.0, both the step back to 4.0 and infinity are refused with one report each, so the
    // event is stamped 10.0.
    events.update(10.0);
    events.update(4.0);
    events.update(std::numeric_limits<double>::infinity());
    analytics.logEvent("e");
    EXPECT_EQ(events.events().at(0).time, 10.0);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(events.filePath().empty());
}

}  // namespace
}  // namespace scope
