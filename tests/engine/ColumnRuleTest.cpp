#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ColumnRule.h"

namespace {

template <typename Value>
struct Column {
  Value Min;
  Value Max;
};

// The rule's three steps, written as they are stated.
template <typename Value>
void StatedRule(Value& min, Value& max, Value& lastMin, Value& lastMax, Column<Value>* out) {
  if (lastMax < max && lastMax > min) {
    min = static_cast<Value>(lastMax + 1);
  } else if (lastMin > min && lastMin < max) {
    max = static_cast<Value>(lastMin - 1);
  }
  out->Max = max;
  out->Min = min;
  lastMax = max;
  lastMin = min;
}

// Every ordering min <= lastMin <= lastMax <= max of the given values, the
// state in which the rule is applied: both codings give what the stated
// steps give, in the column and in all four extremes.
template <typename Value>
void ExpectCodingsFollowTheStatedRule(const std::vector<Value>& values) {
  for (Value min : values) {
    for (Value lastMin : values) {
      for (Value lastMax : values) {
        for (Value max : values) {
          if (!(min <= lastMin && lastMin <= lastMax && lastMax <= max)) {
            continue;
          }
          SCOPED_TRACE(std::to_string(min) + " <= " + std::to_string(lastMin) +
                       " <= " + std::to_string(lastMax) + " <= " + std::to_string(max));
          Value expected[4] = {min, max, lastMin, lastMax};
          Column<Value> expectedColumn{};
          StatedRule(expected[0], expected[1], expected[2], expected[3], &expectedColumn);
          auto check = [&](auto handOut) {
            Value state[4] = {min, max, lastMin, lastMax};
            Column<Value> column{};
            handOut(state[0], state[1], state[2], state[3], &column);
            EXPECT_EQ(column.Min, expectedColumn.Min);
            EXPECT_EQ(column.Max, expectedColumn.Max);
            for (int i = 0; i < 4; ++i) {
              EXPECT_EQ(state[i], expected[i]) << "extreme " << i;
            }
          };
          check([](Value& a, Value& b, Value& c, Value& d, Column<Value>* column) {
            HandOutColumn<ColumnCoding::Selections>(a, b, c, d, column);
          });
          check([](Value& a, Value& b, Value& c, Value& d, Column<Value>* column) {
            HandOutColumn<ColumnCoding::Branches>(a, b, c, d, column);
          });
        }
      }
    }
  }
}

TEST(ColumnRule, BothCodingsFollowTheStatedRuleForSamples) {
  ExpectCodingsFollowTheStatedRule<std::int16_t>({-32768, -32767, -2, -1, 0, 1, 2, 3, 32766, 32767});
}

// The difference traces' values span -65535 ... 65535.
TEST(ColumnRule, BothCodingsFollowTheStatedRuleForDifferences) {
  ExpectCodingsFollowTheStatedRule<std::int32_t>({-65535, -65534, -32769, -1, 0, 1, 32768, 65534, 65535});
}

}  // namespace
