// Lines and columns of places in a text, counted as the engine's messages count them: lines from
// 1, split at '\n', and columns from 1 in characters (code points), so `😀` is one column though
// it is two UTF-16 units of the string.

// The number of entries of the sorted `array` below `value`.
function countBelow(array, value) {
  let low = 0;
  let high = array.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (array[mid] < value) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

/// The lines of a text and its surrogate pairs, so that the line and column of any offset are
/// two binary searches away. Building it reads the text once.
export class LineIndex {
  constructor(text) {
    const starts = [0];
    // The offsets of the second halves of surrogate pairs: units that are no column of their own.
    const seconds = [];
    for (let i = 0; i < text.length; i++) {
      const unit = text.charCodeAt(i);
      if (unit === 10) {
        starts.push(i + 1);
      } else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length) {
        const next = text.charCodeAt(i + 1);
        if (next >= 0xdc00 && next <= 0xdfff) {
          seconds.push(i + 1);
          i++;
        }
      }
    }
    this.starts = Uint32Array.from(starts);
    this.seconds = Uint32Array.from(seconds);
  }

  /// The `{ line, column }` of a UTF-16 offset (at most the text's length).
  position(offset) {
    const line = countBelow(this.starts, offset + 1);
    const start = this.starts[line - 1];
    const inside = countBelow(this.seconds, offset) - countBelow(this.seconds, start);
    return { line, column: offset - start - inside + 1 };
  }

  /// A span's `line:column-line:column`, its end being the place after its last character.
  spanText(from, to) {
    const a = this.position(from);
    const b = this.position(to);
    return a.line + ':' + a.column + '-' + b.line + ':' + b.column;
  }
}
