/*
 * Decides whether two air fields match bit for bit and whether a field is exactly still.
 */
#include "air/air_field.hpp"

#include <cmath>
#include <cstring>

namespace {

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
    // An empty vector's data() may be null, which memcmp must not get even for zero bytes.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

bool all_zero(const std::vector<float>& values) {
    for (const float value : values) {
        // -0.0f equals 0.0f, so only the sign check rejects it.
        if (value != 0.0f || std::signbit(value)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool AirField::at_rest() const {
    return all_zero(pressure) && all_zero(flow_x) && all_zero(flow_y);
}

bool AirField::operator==(const AirField& other) const {
    // Comes before the size comparison, which would tell an empty field from a resting one.
    if (cells() == 0 || other.cells() == 0) {
        return at_rest() && other.at_rest();
    }
    return columns == other.columns && rows == other.rows && same_bits(pressure, other.pressure) &&
           same_bits(flow_x, other.flow_x) && same_bits(flow_y, other.flow_y);
}
