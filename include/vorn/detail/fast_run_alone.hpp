#ifndef VORN_DETAIL_FAST_RUN_ALONE_HPP
#define VORN_DETAIL_FAST_RUN_ALONE_HPP

namespace vorn::detail {

// Note [the fast run alone]
// A parse with direct code whose fast run fails runs again exactly (Note [two runs]), so a
// fast run that fails where it should succeed would show only as a slower parse with the right
// result. Tests and fuzz targets that compare direct code with the plain forms turn this
// process-wide setting on to see the fast run's own outcome: a failed fast run then ends the
// parse, with the error of its (unrecorded) attempts, and must fail exactly where the plain
// forms fail. Off by default; read, as the other settings are, once when a parse starts
// (Note [process-wide settings]).

/// Turns the fast run's own outcome on (or off) for each later parse with direct code. For
/// tests only.
void set_fast_run_alone(bool enabled) noexcept;

/// Whether a failed fast run ends the parse.
[[nodiscard]] bool fast_run_alone() noexcept;

}  // namespace vorn::detail

#endif
