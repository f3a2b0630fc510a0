# LumoBridge's event lines as a person reads them (scripts/demo.sh):
#   awk [-v terminal=1] -f demo-events.awk
# a line per phase, "[ 31%] Programming", with the update's progress when it
# began; a run of counted steps ("Programmed page 7/384") as one bar on a line
# of its own, redrawn in place on a terminal (terminal=1), else written once in
# its last state; the match in short; the completed event whole; any other line
# as it comes.

# The text of a string member, its escapes \" \\ \/ undone (the others kept).
function member(line, name,    key, at, text, c, i) {
  key = "\"" name "\":\""
  at = index(line, key)
  if (at == 0) return ""
  text = ""
  for (i = at + length(key); i <= length(line); i++) {
    c = substr(line, i, 1)
    if (c == "\"") break
    if (c == "\\") {
      c = substr(line, ++i, 1)
      if (c != "\"" && c != "\\" && c != "/") c = "\\" c
    }
    text = text c
  }
  return text
}

function show(text) {
  printf "%s", text
  if (terminal) fflush()
}

function bar(step,    count, parts, done, total, filled, drawn, i) {
  count = substr(step, match(step, /[0-9]+\/[0-9]+$/))
  split(count, parts, "/")
  done = parts[1] + 0
  total = parts[2] + 0
  filled = total > 0 ? int(done * 30 / total) : 30
  if (filled > 30) filled = 30
  drawn = ""
  for (i = 1; i <= 30; i++) drawn = drawn (i <= filled ? "#" : ".")
  return "       [" drawn "] " step
}

# Ends a bar under way: its line on a terminal, its last state elsewhere.
function end_bar() {
  if (state == "") return
  show(terminal ? "\n" : state "\n")
  state = ""
}

/^\{"kind":"progress"/ {
  message = member($0, "message")
  split_at = index(message, ": ")
  phase = split_at ? substr(message, 1, split_at - 1) : message
  step = split_at ? substr(message, split_at + 2) : ""
  if (phase != current) {
    end_bar()
    current = phase
    match($0, /"progress":[0-9]+/)
    show(sprintf("[%3d%%] %s\n", substr($0, RSTART + 11, RLENGTH - 11), phase))
  }
  if (step ~ / [0-9]+\/[0-9]+$/) {
    state = bar(step)
    if (terminal) show("\r" state "\033[K")
  } else {
    end_bar()
  }
  next
}

/^\{"kind":"matched"/ {
  show("matched " member($0, "deviceName") " (" member($0, "matchStrategy") "): " member($0, "message") "\n")
  next
}

{
  end_bar()
  show($0 "\n")
}

END { end_bar() }
