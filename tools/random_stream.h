#pragma once

#include <cstdint>
#include <span>

// A small, fully defined pseudo-random generator (xoshiro256** seeded through splitmix64).
// The standard distributions are avoided on purpose: their output may change with the library
// version, and a seed must give the same station history on every machine.
namespace orv::gen {

inline std::uint64_t splitmix64(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

class RandomStream {
  public:
    // Streams with different numbers are independent, so each lamp draws from its own and the
    // order in which lamps are visited never changes what one of them gets.
    RandomStream(std::uint64_t seed, std::uint64_t streamNumber) {
        std::uint64_t mixer = seed ^ (streamNumber * 0xD1B54A32D192ED03ull);
        for (std::uint64_t& word : state_) {
            word = splitmix64(mixer);
        }
    }

    std::uint64_t next() {
        const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    // Uniform in [0, bound); 0 for a bound of 0.
    std::uint64_t below(std::uint64_t bound) {
        return static_cast<std::uint64_t>((static_cast<unsigned __int128>(next()) * bound) >> 64);
    }

    // Uniform in [low, high], both ends included.
    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low) + 1));
    }

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    bool chance(double probability) { return unit() < probability; }

    template <typename T>
    const T& pick(std::span<const T> items) {
        return items[below(items.size())];
    }

    // An index chosen with the given relative weights.
    std::size_t weighted(std::span<const unsigned> weights) {
        unsigned total = 0;
        for (unsigned weight : weights) {
            total += weight;
        }
        std::uint64_t roll = below(total);
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (roll < weights[i]) {
                return i;
            }
            roll -= weights[i];
        }
        return weights.size() - 1;
    }

  private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t state_[4];
};

}  // namespace orv::gen
