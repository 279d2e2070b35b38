#ifndef VORN_DETAIL_CONFIG_HPP
#define VORN_DETAIL_CONFIG_HPP

// Compiler hints for the parse engine's hot paths.
//
// VORN_ALWAYS_INLINE marks the small combinators every generated rule is built from. Each
// generated lambda is called from exactly one combinator instantiation, so inlining the
// combinator into the lambda that calls it turns a rule's body into straight-line code, as if
// written by hand; left to its size heuristics, the compiler stops part way and pays a call,
// a spill and a reload of the state's fields at every level.
// The terminals (`match_string`, `match_set`, `fails_at`, ...) are not forced: they are small,
// so the compiler inlines them wherever it would anyway, and forcing every one of them into
// every rule made the rules of a large grammar too big to compile quickly, for no speed.
// VORN_NOINLINE keeps rarely taken paths (error detail, limits) out of that code.

#if defined(__GNUC__) || defined(__clang__)
#define VORN_ALWAYS_INLINE __attribute__((always_inline)) inline
#define VORN_NOINLINE __attribute__((noinline))
#define VORN_COLD __attribute__((noinline, cold))
#define VORN_LIKELY(x) __builtin_expect(!!(x), 1)
#define VORN_UNLIKELY(x) __builtin_expect(!!(x), 0)
#elif defined(_MSC_VER)
#define VORN_ALWAYS_INLINE __forceinline
#define VORN_NOINLINE __declspec(noinline)
#define VORN_COLD __declspec(noinline)
#define VORN_LIKELY(x) (x)
#define VORN_UNLIKELY(x) (x)
#else
#define VORN_ALWAYS_INLINE inline
#define VORN_NOINLINE
#define VORN_COLD
#define VORN_LIKELY(x) (x)
#define VORN_UNLIKELY(x) (x)
#endif

#endif
