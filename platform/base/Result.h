// A value or an error code: the platform's internal result, turned into Win32 errors or
// NTSTATUS only at the API edge.
#pragma once

#include <utility>
#include <variant>

namespace platform {

template <typename Error>
struct Failure {
    Error code;
};

template <typename Error>
Failure<Error> fail(Error code)
{
    return {code};
}

template <typename T, typename Error>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<Error> failure) : state_(std::in_place_index<1>, failure.code) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T &value() const { return std::get<0>(state_); }
    T &value() { return std::get<0>(state_); }
    Error error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

} // namespace platform
