# Summarises run-startup.sh's runs.tsv: per program the median (min-max) of each measure over
# the runs that settled, and the ratio of the app's median to the floor's. Warm-up runs and runs
# that did not settle are left out (and counted).

function sort_numbers(values, n,    i, j, v) {
  for (i = 2; i <= n; i++) {
    v = values[i]
    for (j = i - 1; j >= 1 && values[j] > v; j--) values[j + 1] = values[j]
    values[j + 1] = v
  }
}

function median(values, n) {
  if (n == 0) return -1
  return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
}

# Median, minimum and maximum of one measure of one program, into stats[].
function describe(kind, metric,    n, i, values) {
  n = 0
  for (i = 1; i <= runs[kind]; i++) {
    if ((kind, i, metric) in value && value[kind, i, metric] >= 0) values[++n] = value[kind, i, metric]
  }
  sort_numbers(values, n)
  stats["n"] = n
  stats["median"] = median(values, n)
  stats["min"] = n ? values[1] : -1
  stats["max"] = n ? values[n] : -1
}

function cell(scale,    text) {
  if (stats["n"] == 0) return sprintf("%-24s", "n/a")
  text = sprintf("%.0f (%.0f-%.0f)", stats["median"] / scale, stats["min"] / scale, stats["max"] / scale)
  return sprintf("%-24s", text)
}

function row(label, metric, scale, goal,    app_median, floor_median, ratio, verdict, line) {
  describe("app", metric)
  app_median = stats["median"]
  line = sprintf("%-36s %s", label, cell(scale))
  describe("floor", metric)
  floor_median = stats["median"]
  line = line " " cell(scale)
  ratio = (app_median > 0 && floor_median > 0) ? app_median / floor_median : -1
  verdict = ""
  if (goal > 0 && ratio > 0) verdict = ratio <= goal ? sprintf("<= %.1f: met", goal) : sprintf("<= %.1f: NOT met", goal)
  line = line sprintf(" %-7s %-16s", ratio > 0 ? sprintf("%.2f", ratio) : "n/a", verdict)
  if (runs["floor-defaults"] > 0) {
    describe("floor-defaults", metric)
    line = line " " cell(scale)
  }
  if (runs["baseline"] > 0) {
    describe("baseline", metric)
    ratio = (stats["median"] > 0 && floor_median > 0) ? stats["median"] / floor_median : -1
    line = line " " cell(scale) sprintf(" %-7s", ratio > 0 ? sprintf("%.2f", ratio) : "n/a")
  }
  print line
}

{
  kind = ""
  for (i = 1; i <= NF; i++) {
    split($i, pair, "=")
    field[pair[1]] = substr($i, length(pair[1]) + 2)
  }
  kind = field["kind"]
  if (kind ~ /-warmup$/) next
  if (field["status"] != "ok") {
    failed[kind]++
    next
  }
  run = ++runs[kind]
  for (name in field) value[kind, run, name] = field[name] + 0
  if (field["names_final_1s"] != "") processes[kind] = field["names_final_1s"]
  delete field
}

END {
  printf "startup: %d app runs, %d floor runs settled (%d and %d did not)\n", runs["app"], runs["floor"], failed["app"], failed["floor"]
  printf "%-36s %-24s %-24s %-7s %-16s %s%s\n", "measure: median (min-max)", "app", "floor", "ratio", "goal",
    (runs["floor-defaults"] > 0 ? sprintf("%-25s", "floor, WebKit defaults") : ""),
    (runs["baseline"] > 0 ? sprintf("%-24s %s", "baseline app", "baseline ratio") : "")
  row("window mapped (ms)", "map_ms", 1, 0)
  row("first non-blank frame (ms)", "first_nonblank_ms", 1, 0)
  row("first paint (ms)", "first_paint_ms", 1, 1.3)
  row("distinct frames until settled", "distinct_frames", 1, 0)
  row("PSS 1 s after spawn (MiB)", "pss_kb_1s", 1024, 1.2)
  row("RSS 1 s after spawn (MiB)", "rss_kb_1s", 1024, 0)
  row("USS 1 s after spawn (MiB)", "uss_kb_1s", 1024, 0)
  row("PSS 1 s after first paint (MiB)", "pss_kb_final_1s", 1024, 1.2)
  row("RSS 1 s after first paint (MiB)", "rss_kb_final_1s", 1024, 0)
  row("USS 1 s after first paint (MiB)", "uss_kb_final_1s", 1024, 0)
  row("CPU time 1 s after first paint (ms)", "cpu_ms_final_1s", 1, 0)
  row("processes 1 s after first paint", "procs_final_1s", 1, 0)
  printf "process tree: app %s; floor %s\n", processes["app"], processes["floor"]
  if (runs["baseline"] > 0) printf "baseline app: %d runs settled (%d did not)\n", runs["baseline"], failed["baseline"]
}
