#!/bin/sh
# The README's two commands on a fresh minimal Debian, as a new user meets
# them: a Debian root made by debootstrap (the minimal variant) from the
# mirror and release this machine's apt uses, with only git and make added;
# the root a mount point, /proc, /dev/pts and /dev/shm mounted in it; this
# tree's committed HEAD cloned into it; then `make` and `make test` run in it
# as its root user, so that they install what they need themselves. Fails
# when either fails or when a test was skipped or not run. The root is kept
# for a look (its path is said at the end); a second run with the same
# folder starts afresh.
# Usage (as root): tools/debian-root-check.sh [FOLDER]   (default /var/tmp/soltraza-debian-root)
# Needs debootstrap (installed through apt when it is missing) and the network.
set -eu
source=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/var/tmp/soltraza-debian-root}
jobs=${JOBS:-8}
[ "$(id -u)" = 0 ] || { echo "debian-root-check: run it as root (debootstrap and chroot need it)" >&2; exit 2; }
command -v debootstrap > /dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap > /dev/null

# The mirror and the release of this machine.
mirror=""
if [ -r /etc/apt/sources.list.d/debian.sources ]; then
  mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources | grep -v security | head -n 1)
fi
if [ -z "$mirror" ] && [ -r /etc/apt/sources.list ]; then
  mirror=$(sed -n 's/^deb  *\(\[[^]]*\] *\)\{0,1\}\([^ ]*\) .*/\2/p' /etc/apt/sources.list | grep -v security | head -n 1)
fi
mirror=${mirror:-http://deb.debian.org/debian}
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
echo "debian-root-check: $release from $mirror into $root"

unmount_all() {
  for m in "$root/dev/shm" "$root/dev/pts" "$root/proc" "$root"; do
    mountpoint -q "$m" 2> /dev/null && umount "$m"
  done
  return 0
}
trap unmount_all EXIT
unmount_all
rm -rf "$root"
mkdir -p "$root"

debootstrap --variant=minbase --include=git,make "$release" "$root" "$mirror" > "$root.debootstrap.log" 2>&1 ||
  { tail -n 20 "$root.debootstrap.log"; echo "debian-root-check: debootstrap failed" >&2; exit 1; }
# The root a mount point of its own, as a machine's is (a test makes a mount
# namespace, which wants / to be one).
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2> /dev/null || true

# The tree as committed, with its history (a test compares the supplied
# files with their earlier versions).
head=$(git -C "$source" rev-parse HEAD)
git clone -q "$source" "$root/root/soltraza"
git -C "$root/root/soltraza" checkout -q --detach "$head"

# The two commands, in a login's plain environment.
status=0
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 /bin/sh -c "cd /root/soltraza && make JOBS=$jobs && make test JOBS=$jobs" > "$root.log" 2>&1 ||
  status=$?
tail -n 15 "$root.log"
if [ "$status" != 0 ]; then
  echo "debian-root-check: make or make test failed ($status); the whole output is in $root.log" >&2
  exit 1
fi
# ctest names a skipped test "Skipped" and lists those it did not run.
if grep -q -e '\*\*\*Skipped' -e ' Skipped ' -e 'tests did not run' -e 'Not Run' "$root.log"; then
  grep -e 'Skipped' -e 'Not Run' "$root.log" | head -n 20
  echo "debian-root-check: tests were skipped; the whole output is in $root.log" >&2
  exit 1
fi
echo "debian-root-check: make and make test on a fresh $release root: every test ran and passed ($root, $root.log)"
