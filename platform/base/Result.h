// A value or an error code: the platform's one internal result, turned into Win32 errors or
// NTSTATUS only at the API edge. Result<void, Error> says only whether a step worked.
//
// An ok result's error() is Error{}: for the status codes it carries (NTSTATUS, Win32 errors) that
// is STATUS_SUCCESS and ERROR_SUCCESS, so a step's result can be handed on as a status whatever it was.
#pragma once

#include <optional>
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
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<Error> failure) : state_(std::in_place_index<1>, std::move(failure.code)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(state_); }
    T &value() & { return std::get<0>(state_); }
    T &&value() && { return std::get<0>(std::move(state_)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    Error error() const { return ok() ? Error{} : std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

template <typename Error>
class [[nodiscard]] Result<void, Error> {
public:
    Result() = default;
    Result(Failure<Error> failure) : error_(std::move(failure.code)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    Error error() const { return error_.value_or(Error{}); }

private:
    std::optional<Error> error_;
};

namespace detail {

template <typename T, typename Error>
T take_value(Result<T, Error> &&result)
{
    return std::move(result).value();
}

template <typename Error>
void take_value(Result<void, Error> &&)
{
}

} // namespace detail

} // namespace platform

// Evaluates a Result; a failure returns from the enclosing function with its error, otherwise the
// expression gives the value (nothing for a Result<void, Error>). The enclosing function returns a
// Result or anything a Failure converts to.
#define PLATFORM_TRY(expression)                                                                  \
    ({                                                                                            \
        auto platform_try_result_ = (expression);                                                 \
        if (!platform_try_result_)                                                                \
            return ::platform::fail(platform_try_result_.error());                                \
        ::platform::detail::take_value(std::move(platform_try_result_));                          \
    })
