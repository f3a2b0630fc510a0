#!/usr/bin/env bash
# The demo's view of LumoBridge's event lines (scripts/demo-events.awk), fed
# with recorded runs: each case's lines as written for a file or pipe must be
# the expected ones; for a terminal, what the terminal finally shows (each
# line's last redraw) must be the same, with one redraw per counted step.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
filter="$here/../../scripts/demo-events.awk"
recorded="$here/../../bridge/tests/end_to_end"
failures=0
for input in "$recorded/success.jsonl" "$recorded/empty-image.jsonl" "$recorded/negative-index.jsonl" \
             "$here/odd-lines.jsonl"; do
  name="$(basename "$input" .jsonl)"
  expected="$here/expected/$name.txt"
  if ! awk -f "$filter" "$input" | diff -u "$expected" - ; then
    echo "FAILED: $name, written for a file" >&2
    failures=$((failures + 1))
  fi
  shown="$(awk -v terminal=1 -f "$filter" "$input" | sed 's/.*\r//; s/\x1b\[K//g')"
  if ! diff -u "$expected" <(printf '%s\n' "$shown"); then
    echo "FAILED: $name, as a terminal shows it" >&2
    failures=$((failures + 1))
  fi
  redraws="$(awk -v terminal=1 -f "$filter" "$input" | tr -cd '\r' | wc -c)"
  steps="$(grep -c '"message":"[^"]* [0-9][0-9]*/[0-9][0-9]*"}$' "$input" || true)"
  if [ "$redraws" -ne "$steps" ]; then
    echo "FAILED: $name, $redraws redraws on a terminal for $steps counted steps" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
