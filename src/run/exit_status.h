#pragma once

namespace v2to3::run {

// Exit statuses of the translator.
constexpr int kExitSuccess = 0;  // a complete conversion, or the farewell on an empty name
constexpr int kExitFailure = 1;  // every error end

}  // namespace v2to3::run
