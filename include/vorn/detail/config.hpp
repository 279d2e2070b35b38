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
// VORN_SHARED marks a function that takes a parser function by pointer and is to stay one
// function for every pointer it is given: neither inlined nor cloned for a constant argument
// (which would compile the pointed-to code into it again).

#if defined(__GNUC__) || defined(__clang__)
#define VORN_ALWAYS_INLINE __attribute__((always_inline)) inline
#define VORN_NOINLINE __attribute__((noinline))
#define VORN_COLD __attribute__((noinline, cold))
#if defined(__clang__)
#define VORN_SHARED __attribute__((noinline))
#else
#define VORN_SHARED __attribute__((noinline, noclone))
#endif
#define VORN_LIKELY(x) __builtin_expect(!!(x), 1)
#define VORN_UNLIKELY(x) __builtin_expect(!!(x), 0)
#elif defined(_MSC_VER)
#define VORN_ALWAYS_INLINE __forceinline
#define VORN_NOINLINE __declspec(noinline)
#define VORN_COLD __declspec(noinline)
#define VORN_SHARED __declspec(noinline)
#define VORN_LIKELY(x) (x)
#define VORN_UNLIKELY(x) (x)
#else
#define VORN_ALWAYS_INLINE inline
#define VORN_NOINLINE
#define VORN_COLD
#define VORN_SHARED
#define VORN_LIKELY(x) (x)
#define VORN_UNLIKELY(x) (x)
#endif

#endif
