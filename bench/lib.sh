# Shared by the bench scripts, so that their figures are computed the same way.
#
#   vm_bench_median < numbers     one number a line or blank-separated; prints the median
#                                 (the middle one, or the mean of the two middle ones)
#   vm_bench_ratio A B            prints A / B to two places
#   vm_bench_mb KB                prints KB in MB to one place

vm_bench_median() {
  tr -s ' \t' '\n\n' | grep . | sort -g |
    awk '{v[NR] = $1} END {if (NR == 0) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

vm_bench_ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

vm_bench_mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
