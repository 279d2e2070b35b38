#!/usr/bin/env bash
# Runs each Neovim setup of docs/editors.md that the installed Neovim supports as a user runs it:
# `nvim` with the setup as its init.lua, `vorn` on the PATH (the build's, or $VORN), a grammar
# with an undefined rule opened. The setup must attach the buffer to `vorn lsp`, show the
# server's diagnostic, and answer go to definition and hover; the docs must show each setup as
# it is in this folder. Without `nvim` it skips, saying so.
#
#   editors/neovim/test.sh          (after building vorn: cmake --build --preset default)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
vorn="${VORN:-$root/build/default/src/cli/vorn}"

if ! command -v nvim >/dev/null; then
    echo "editors/neovim: nvim is not installed; skipped"
    exit 0
fi
if [ ! -x "$vorn" ]; then
    echo "editors/neovim: no vorn at $vorn (build it, or set VORN)" >&2
    exit 1
fi
version=$(nvim --version | head -n 1 | sed -n 's/^NVIM v\([0-9]*\)\.\([0-9]*\).*/\1 \2/p')
read -r major minor <<<"$version"
echo "editors/neovim: $(nvim --version | head -n 1)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
ln -s "$vorn" "$work/bin/vorn"
printf 'a = { b ~ c }\nb = { "x" }\n' >"$work/grammar.vorn"
expected='attached 1
diagnostic 0:10 rule c is undefined
definition 1:0
hover `b`: rule
commentstring // %s'

passed=0
failed=0
# setup file, and whether this Neovim has what it needs
for setup in vorn_0_7.lua vorn.lua; do
    case "$setup" in
        vorn_0_7.lua) supported=$(( major == 0 && minor >= 7 && minor <= 10 )) ;;
        vorn.lua) supported=$(( major > 0 || minor >= 8 )) ;;
    esac
    if ! python3 - "$here/$setup" "$root/docs/editors.md" <<'PY'
import sys
setup, docs = (open(path).read() for path in sys.argv[1:])
sys.exit(0 if f"```lua\n{setup}```\n" in docs else 1)
PY
    then
        echo "FAIL $setup: docs/editors.md does not show it as it is"
        failed=$((failed + 1))
        continue
    fi
    if [ "$supported" -eq 0 ]; then
        echo "skip $setup: not for this Neovim"
        continue
    fi
    out="$work/$setup.out"
    (cd "$work" && PATH="$work/bin:$PATH" VORN_NVIM_OUT="$out" XDG_CONFIG_HOME="$work/config" \
        XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" \
        timeout 120 nvim --headless -i NONE -u "$here/$setup" grammar.vorn \
        -c "luafile $here/check.lua" </dev/null >"$work/$setup.log" 2>&1) || true
    if [ -f "$out" ] && [ "$(cat "$out")" = "$expected" ]; then
        echo "ok   $setup"
        passed=$((passed + 1))
    else
        echo "FAIL $setup: expected"
        echo "$expected" | sed 's/^/    /'
        echo "  got"
        { cat "$out" 2>/dev/null || echo "(nothing)"; } | sed 's/^/    /'
        sed 's/^/  nvim: /' "$work/$setup.log"
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
