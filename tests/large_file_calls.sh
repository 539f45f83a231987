#!/bin/sh
# A 32-bit build's programs call the C library's 64-bit file functions
# (fopen64, fstat64, lseek64, ...), never the plain ones, which on a 32-bit
# system stop at 2 GiB, and its 64-bit time functions (__time64, ...), never
# the plain ones, which fail from January 2038 (the draw would be seeded
# alike in every run): read from the calls each program imports. The
# runtime's own monotonic clock (clock_gettime, behind std::chrono's steady
# clock) counts from boot and is not among them.
# Usage: large_file_calls.sh READELF PROGRAM...
set -u
readelf=$1
shift
failures=0
# The calls whose plain form takes or gives a 32-bit offset or size.
plain='open|openat|creat|fopen|freopen|fseeko|ftello|fgetpos|fsetpos|lseek|pread|pwrite|preadv|pwritev'
plain="$plain|stat|fstat|lstat|fstatat|truncate|ftruncate|fallocate|posix_fallocate|posix_fadvise"
plain="$plain|mmap|fcntl|statfs|fstatfs|statvfs|fstatvfs|readdir|scandir|getrlimit|setrlimit|tmpfile|sendfile|lockf"
plain="$plain|time|gmtime|gmtime_r|localtime|localtime_r|mktime|timegm|ctime|ctime_r|difftime|gettimeofday"
plain="$plain|futimens|utimensat|utime|utimes|nanosleep|select|pselect|ppoll"
for program in "$@"; do
    name=$(basename "$program")
    if ! imports=$("$readelf" --dyn-syms --wide "$program" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }'); then
        echo "FAIL: $readelf cannot read $program" >&2
        failures=$((failures + 1))
        continue
    fi
    found=$(printf '%s\n' "$imports" | grep -Ex "$plain")
    if [ -n "$found" ]; then
        echo "FAIL: $name calls the 32-bit file or time functions:" $found >&2
        failures=$((failures + 1))
    fi
    # Every program opens and sizes a file: its 64-bit calls must be there,
    # or the list above was read from nothing.
    for call in "fstat64|__fstat64_time64" "fopen64|open64|openat64"; do
        printf '%s\n' "$imports" | grep -Eqx "$call" ||
            { echo "FAIL: $name imports no $call" >&2; failures=$((failures + 1)); }
    done
done
[ "$failures" -eq 0 ] || exit 1
echo "large_file_calls: $# programs, 64-bit file and time calls only"
