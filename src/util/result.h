// The outcome of an operation that can fail: its value, or the text that
// says why there is none. result<> is the outcome of one that has no value.
//
//     result<std::vector<net>> nets = parse(...);
//     if (!nets) return error_text{"line 3: " + nets.error()};
//     use(*nets);
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace harnex {

// Why an operation failed; converts to the result of any operation.
struct error_text {
    std::string message;
};

template <typename T = void>
class [[nodiscard]] result {
public:
    result(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}
    result(error_text error) : outcome_(std::in_place_index<1>, std::move(error.message)) {}

    bool ok() const { return outcome_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T& value() & { return std::get<0>(outcome_); }
    const T& value() const& { return std::get<0>(outcome_); }
    T&& value() && { return std::get<0>(std::move(outcome_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The message; only when !ok().
    const std::string& error() const { return std::get<1>(outcome_); }

private:
    std::variant<T, std::string> outcome_;
};

template <>
class [[nodiscard]] result<void> {
public:
    result() = default;
    result(error_text error) : failed_(true), message_(std::move(error.message)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    // The message; empty when ok().
    const std::string& error() const { return message_; }

private:
    bool failed_ = false;
    std::string message_;
};

}  // namespace harnex
