// Subscriber lists: order, removal, and changes made while a signal is emitting.
#include <gtest/gtest.h>

#include <string>

#include "platform/Signal.h"

namespace scope::test {
namespace {

TEST(Signal, SubscribersRunInOrderAndEachCanBeRemoved) {
    Signal<std::string&> s;
    std::string trace;
    auto a = s.connect([](std::string& t) { t += "a"; });
    s.connect([](std::string& t) { t += "b"; });
    s.connectFirst([](std::string& t) { t += "0"; });
    s.emit(trace);
    EXPECT_EQ(trace, "0ab");
    s.disconnect(a);
    s.disconnect(a);  // a second removal is harmless
    trace.clear();
    s.emit(trace);
    EXPECT_EQ(trace, "0b");
}

TEST(Signal, ChangesDuringAnEmitTakeEffectFromTheNext) {
    Signal<> s;
    int late = 0, removedRuns = 0;
    Signal<>::Id second = 0;
    s.connect([&] {
        s.disconnect(second);                 // removes the next subscriber...
        s.connect([&] { ++late; });           // ...and adds one
    });
    second = s.connect([&] { ++removedRuns; });
    s.emit();
    EXPECT_EQ(removedRuns, 1) << "the removed subscriber still had this emit";
    EXPECT_EQ(late, 0) << "the added one waits for the next emit";
    s.emit();
    EXPECT_EQ(removedRuns, 1);
    EXPECT_EQ(late, 1);
}

}  // namespace
}  // namespace scope::test
