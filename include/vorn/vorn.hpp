#ifndef VORN_VORN_HPP
#define VORN_VORN_HPP

/// The vorn runtime, in one include.
///
/// | header                        | what it holds                                          |
/// |-------------------------------|--------------------------------------------------------|
/// | vorn/position.hpp             | `Position`: a place in the input, text primitives      |
/// | vorn/span.hpp                 | `Span`, `LinesSpan`, `Lines`                           |
/// | vorn/modes.hpp                | `Atomicity`, `Lookahead`, `MatchDir`                   |
/// | vorn/parser_state.hpp         | `ParserState`: every combinator, terminal, stack op    |
/// | vorn/implicit_skip.hpp        | `no_skip_rule`, `fast_skip`: the implicit skip's parts |
/// | vorn/stack.hpp                | `Stack`: the PUSH/POP stack with snapshots             |
/// | vorn/queueable_token.hpp      | `QueueableToken`: one entry of the token queue         |
/// | vorn/token_queue.hpp          | `TokenQueue`: the token queue of a parse               |
/// | vorn/call_limit_tracker.hpp   | `CallLimitTracker`                                     |
/// | vorn/parse_attempts.hpp       | `ParseAttempts`: the detailed record of a failed parse |
/// | vorn/iterators/*.hpp          | `Pairs`, `Pair`, `FlatPairs`, `LineIndex`              |
/// | vorn/pratt_parser.hpp         | `PrattParser`: operator-precedence folding of pairs    |
/// | vorn/error.hpp                | `Error`, `ErrorVariant`, locations, rendering          |
/// | vorn/attempts_error.hpp       | `from_attempts`: the error of the parse's record       |
/// | vorn/result.hpp               | `Result`: value or error                               |
/// | vorn/state.hpp                | `state`: the parse entry point                         |
/// | vorn/settings.hpp             | the process-wide settings: call limit, error detail, ...|
/// | vorn/unicode.hpp              | the Unicode property names and predicates              |
/// | vorn/internal_error.hpp       | `InternalError`: contract violations                   |
/// | vorn/write_text.hpp           | `write_text`: the runtime's stream output              |

#include "vorn/attempts_error.hpp"
#include "vorn/call_limit_tracker.hpp"
#include "vorn/error.hpp"
#include "vorn/implicit_skip.hpp"
#include "vorn/internal_error.hpp"
#include "vorn/iterators/flat_pairs.hpp"
#include "vorn/iterators/line_index.hpp"
#include "vorn/iterators/pair.hpp"
#include "vorn/iterators/pairs.hpp"
#include "vorn/modes.hpp"
#include "vorn/parse_attempts.hpp"
#include "vorn/parser_state.hpp"
#include "vorn/position.hpp"
#include "vorn/pratt_parser.hpp"
#include "vorn/queueable_token.hpp"
#include "vorn/result.hpp"
#include "vorn/settings.hpp"
#include "vorn/span.hpp"
#include "vorn/span_or_literal.hpp"
#include "vorn/stack.hpp"
#include "vorn/state.hpp"
#include "vorn/token_queue.hpp"
#include "vorn/unicode.hpp"
#include "vorn/view.hpp"
#include "vorn/write_text.hpp"

#endif
