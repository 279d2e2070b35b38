/*
 * Gives each observer event a default that does nothing, and passes one parse's events on to
 * several observers, so that the observing nodes need hold only a single `Observer`.
 */
#include "vm/observer.hpp"

#include <utility>

namespace vorn_vm {

void Observer::run_started(RunKind, const State&) {}
void Observer::run_ended(const State&, bool) {}
void Observer::rule_entered(Place, std::size_t) {}
void Observer::rule_succeeded(Place, std::size_t, std::size_t) {}
void Observer::rule_failed(Place, std::size_t) {}

ObserverList::ObserverList(std::vector<Observer*> observers) : observers_(std::move(observers)) {}

// An event added to `Observer` needs a forwarding override like this one too: without it the
// inherited empty default compiles and drops the event for the whole list.
void ObserverList::run_started(RunKind kind, const State& state) {
    for (Observer* const observer : observers_) {
        observer->run_started(kind, state);
    }
}

void ObserverList::run_ended(const State& state, bool ok) {
    for (Observer* const observer : observers_) {
        observer->run_ended(state, ok);
    }
}

void ObserverList::rule_entered(Place place, std::size_t start) {
    for (Observer* const observer : observers_) {
        observer->rule_entered(place, start);
    }
}

void ObserverList::rule_succeeded(Place place, std::size_t start, std::size_t end) {
    for (Observer* const observer : observers_) {
        observer->rule_succeeded(place, start, end);
    }
}

// An exception from an observer leaves the loop at once: if the second of three throws, the third
// is not told.
void ObserverList::rule_failed(Place place, std::size_t start) {
    for (Observer* const observer : observers_) {
        observer->rule_failed(place, start);
    }
}

}  // namespace vorn_vm
