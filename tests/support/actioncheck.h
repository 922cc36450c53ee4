#pragma once
// Runs the action-sequence checker of a window: a RapidCheck property that
// opens the window, plays one generated sequence of user actions against a
// plain model of what the user meant, and checks the model after every
// action (rc::state). A failing sequence is shrunk by RapidCheck to a short
// one that still fails; the test prints it with the seed that found it.
//
// In a normal run each checker plays a fixed number of sequences from a
// fixed seed (fewer under the sanitizers), so CI is repeatable. Set
//   KELBRIN_CHECK_SEED=<n>       to play the sequences of one seed again,
//   KELBRIN_SOAK_SECONDS=<s>     to play fresh random seeds for that long
// (`./build.sh soak [minutes]` does the latter for every checker).
#include "tests/support/checkersupport.h"

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kelbrin::testing {

// About how many actions one sequence has: RapidCheck makes sequences of
// 1 .. 2 * kActionsPerSequence actions.
constexpr int kActionsPerSequence = 40;

// How long RapidCheck may go on shortening a failing sequence: after that
// the replays it tries count as passing, and the shortest failing sequence
// found so far is reported. Once a window did not close, the replays meet it
// again and again: then the shortening stops soon.
constexpr int kShorteningSeconds = 180;
constexpr int kShorteningAfterAHangSeconds = 5;

// A check that fails inside a sequence: RapidCheck reports the message and
// shrinks the sequence.
inline void Require(bool ok, const std::string& what)
{
    if (!ok) {
        if (std::getenv("KELBRIN_CHECK_VERBOSE"))
            std::cerr << "CHECK FAILED: " << what << "\n";
        throw std::runtime_error(what);
    }
}

// The actions of the sequence being played, one a line, for the report of
// a failure whose shortening was cut off.
inline std::string& CurrentSequence()
{
    static std::string text;
    return text;
}

// Plays generated commands, noting them first.
template <typename Model, typename Sut, typename Commands>
void RunSequence(const Commands& commands, const Model& model, Sut& sut)
{
    std::ostringstream shown;
    for (const auto& c : commands) {
        c->show(shown);
        shown << "\n";
    }
    CurrentSequence() = shown.str();
    rc::state::runAll(commands, model, sut);
}

namespace detail {

inline std::uint64_t EnvNumber(const char* name, std::uint64_t otherwise)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : otherwise;
}

// Plays `sequences` sequences from `seed`; false (with the failure
// reported) when one fails.
inline bool PlaySeed(const std::string& name, const std::function<void()>& property, std::uint64_t seed, int sequences)
{
    CheckerWaits::shortened() = false;
    // The first failure starts the clock of the shortening.
    std::optional<std::chrono::steady_clock::time_point> failedAt;
    int cutShort = 0;
    std::string lastFailure;
    std::string lastSequence;
    std::optional<std::chrono::steady_clock::time_point> hungAt;
    const auto bounded = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (CheckerWaits::shortened() && !hungAt)
            hungAt = now;
        if ((failedAt && now - *failedAt > std::chrono::seconds(kShorteningSeconds)) ||
            (hungAt && now - *hungAt > std::chrono::seconds(kShorteningAfterAHangSeconds))) {
            ++cutShort;
            return;
        }
        try {
            property();
        } catch (const std::exception& e) {
            if (!failedAt)
                failedAt = std::chrono::steady_clock::now();
            lastFailure = e.what();
            lastSequence = CurrentSequence();
            throw;
        }
    };
    rc::detail::TestParams params;
    params.seed = seed;
    params.maxSuccess = sequences;
    params.maxSize = 2 * kActionsPerSequence;
    rc::detail::TestMetadata metadata;
    metadata.id = name;
    metadata.description = name;
    const auto result =
        rc::detail::checkProperty(rc::detail::toProperty(std::function<void()>(bounded)), metadata, params);
    CheckerWaits::shortened() = false;
    if (result.template is<rc::detail::SuccessResult>())
        return true;
    std::ostringstream out;
    rc::detail::printResultMessage(result, out);
    ADD_FAILURE() << name << ": a sequence of actions failed (seed " << seed
                  << "; play it again with KELBRIN_CHECK_SEED=" << seed << ")\n"
                  << (cutShort > 0 ? "(shortening stopped after " +
                                         std::to_string(hungAt ? kShorteningAfterAHangSeconds : kShorteningSeconds) +
                                         " s; the shortest failing sequence found:\n" + lastSequence +
                                         "failing with: " + lastFailure + ")\n"
                                   : std::string())
                  << out.str();
    std::cerr << "FAILING SEED " << name << " " << seed << "\n";
    return false;
}

} // namespace detail

// `property` opens a fresh window and plays one sequence (build it with
// rc::state::check or PlayActions below). `sequences` is the number of
// sequences a normal run plays.
inline void CheckActionSequences(const std::string& name, const std::function<void()>& property, int sequences,
                                 std::uint64_t fixedSeed)
{
#if defined(__SANITIZE_ADDRESS__)
    sequences = std::max(10, sequences / 5);
#endif
    const std::uint64_t soakSeconds = detail::EnvNumber("KELBRIN_SOAK_SECONDS", 0);
    if (soakSeconds == 0) {
        detail::PlaySeed(name, property, detail::EnvNumber("KELBRIN_CHECK_SEED", fixedSeed), sequences);
        return;
    }
    std::random_device device;
    std::mt19937_64 seeds((std::uint64_t(device()) << 32) ^ device());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(soakSeconds);
    int played = 0, failed = 0;
    while (std::chrono::steady_clock::now() < end) {
        const std::uint64_t seed = seeds();
        // Named before it is played: a seed that crashes the program can be
        // played again.
        std::cerr << "SOAK SEED " << name << " " << seed << std::endl;
        failed += detail::PlaySeed(name, property, seed, 50) ? 0 : 1;
        ++played;
    }
    std::cout << name << ": soaked " << played << " seeds of 50 sequences, " << failed << " failing\n";
}

// Plays the commands of a fixed sequence (a shortened failing case kept as
// a regression test) on a fresh system, without RapidCheck.
template <typename Model, typename Sut>
void PlayActions(const Model& model, Sut& sut,
                 const std::vector<std::shared_ptr<const rc::state::Command<Model, Sut>>>& commands)
{
    Model state = model;
    for (const auto& c : commands) {
        std::ostringstream shown;
        c->show(shown);
        try {
            c->run(state, sut);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "after " << shown.str() << ": " << e.what();
            return;
        }
        c->apply(state);
    }
}

// The same for commands given one by one:
//   PlaySequence(NoModel{}, sut, Type(Type::Keys, "A"), Press(Cmd::Next, true));
template <typename Model, typename Sut, typename... C>
void PlaySequence(const Model& model, Sut& sut, C... commands)
{
    PlayActions<Model, Sut>(model, sut, {std::make_shared<const C>(std::move(commands))...});
}

} // namespace kelbrin::testing
