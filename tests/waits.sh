# Waits for the shell harnesses, sourced by them. Each wait is for the thing
# itself (a line a process prints, a process ending) and ends at a deadline.
#
#   follow SECONDS command [arguments]   starts reading what the command prints
#   await_line PATTERN                   reads on up to a line that matches the
#                                        shell pattern; false if the command
#                                        ended (or its deadline came) first
#   await_check command [arguments]      runs the command, and again after each
#                                        line the followed command prints,
#                                        until it succeeds; false if the
#                                        followed command ended first
#   unfollow                             stops the command (if one is followed)
#   await_exit SECONDS PID...            waits until every process has ended;
#                                        false, printing those left, if not
#   await_window SECONDS NAME            prints the id of a shown window whose
#                                        name matches NAME (xdotool's pattern),
#                                        looked for again each time the X
#                                        server's top-level windows change;
#                                        false if none shows in time

follow() {
  local limit=$1
  shift
  # timeout sets the deadline: the command ends there and the reader sees the
  # end of its output.
  exec {followed}< <(exec timeout "$limit" "$@" 2>&1)
  follower=$!
}

await_line() {
  local line
  while IFS= read -r -u "$followed" line 2>/dev/null; do
    # shellcheck disable=SC2053  # the pattern is a pattern
    [[ $line == $1 ]] && return 0
  done
  return 1
}

await_check() {
  local line
  until "$@"; do
    IFS= read -r -u "$followed" line 2>/dev/null || return 1
  done
}

unfollow() {
  [[ -n ${follower:-} ]] || return 0
  exec {followed}<&-
  kill "$follower" 2>/dev/null || true
  wait "$follower" 2>/dev/null || true
  follower=""
}

# Through a pidfd for each process, so that it returns as the last one ends:
# it needs not be a child of the shell.
await_exit() {
  /usr/bin/python3 - "$@" <<'EOF'
import os, select, sys, time
limit, pids = float(sys.argv[1]), [int(p) for p in sys.argv[2:]]
poller, left = select.poll(), {}
for pid in pids:
    try:
        fd = os.pidfd_open(pid)
    except ProcessLookupError:
        continue
    left[fd] = pid
    poller.register(fd, select.POLLIN)
deadline = time.monotonic() + limit
while left and time.monotonic() < deadline:
    for fd, _ in poller.poll(max(0.0, deadline - time.monotonic()) * 1000):
        poller.unregister(fd)
        del left[fd]
print(*sorted(set(left.values())))
sys.exit(1 if left else 0)
EOF
}

waits_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

await_window() {
  local name=$2 found=""
  shown_named() { found=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1); [[ -n $found ]]; }
  follow "$1" "$waits_here/x11/xwatch" changes
  await_line watching && await_check shown_named
  unfollow
  [[ -n $found ]] && echo "$found"
}
