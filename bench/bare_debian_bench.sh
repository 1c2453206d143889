#!/bin/bash
# The README's two commands on a bare Debian 12: prints how long each step
# takes. Makes a minimal root with debootstrap (bookworm, --variant=minbase;
# needs root, debootstrap and the Debian archive), copies the committed source
# (git archive HEAD) into it twice, and runs in one root, as root:
#   ./run (driven in a pty to practice, then Ctrl-C), ./test, make install and
#   a README example by name;
# and in the other, as a user without sudo (root has a password):
#   ./run with no terminal (the message and exit status 1), ./run and ./test
#   answering su's password prompt, make install and the example after a new
#   login.
# The transcripts, stamped with seconds from each command's start, go to
# DIR/root.transcript and DIR/user.transcript; the stamps are printed.
#
#   sudo bench/bare_debian_bench.sh [DIR] [JOBS]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$(mktemp -d /tmp/bare-debian.XXXXXX)}
jobs=${2:-4}
mkdir -p "$dir"
drive="python3 $here/bench/pty_drive.py"
git -C "$here" archive --format=tar HEAD > "$dir/src.tar"
if [ ! -e "$dir/bare.tar" ]; then
  echo "debootstrap..."
  debootstrap --variant=minbase bookworm "$dir/bare" http://deb.debian.org/debian \
    > "$dir/debootstrap.log" 2>&1 || { echo "debootstrap failed: $dir/debootstrap.log"; exit 1; }
  tar -C "$dir/bare" -cf "$dir/bare.tar" . && rm -rf "$dir/bare"
fi

scenario() {
  local name=$1 root="$dir/$1" transcript="$dir/$1.transcript"
  rm -rf "$root"; mkdir -p "$root"
  tar -C "$root" -xf "$dir/bare.tar"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc"; mount -t sysfs sys "$root/sys"
  mount --rbind /dev "$root/dev"; mount --make-rslave "$root/dev"
  echo "== $name: $(chroot "$root" dpkg-query -W | wc -l) packages;" \
       "make: $(chroot "$root" sh -c 'command -v make || echo none');" \
       "sudo: $(chroot "$root" sh -c 'command -v sudo || echo none')" > "$transcript"
  local D="$drive $transcript"
  if [ "$name" = root ]; then
    mkdir -p "$root/root/cwsuite"; tar -C "$root/root/cwsuite" -xf "$dir/src.tar"
    local in="cd /root/cwsuite && JOBS=$jobs"
    DRIVE_PRACTICE=1 $D chroot "$root" /bin/sh -c "$in ./run"
    $D chroot "$root" /bin/sh -c "$in ./test"
    $D chroot "$root" /bin/sh -c "$in make install && cd /tmp && cwdrill --source=random --response=no --wpm=30 --groups=3 --sound=file:out.wav </dev/null >/dev/null && ls -l out.wav"
  else
    chroot "$root" useradd -m -s /bin/bash ham
    echo 'root:rootpw' | chroot "$root" chpasswd
    mkdir -p "$root/home/ham/cwsuite"; tar -C "$root/home/ham/cwsuite" -xf "$dir/src.tar"
    chroot "$root" chown -R ham:ham /home/ham/cwsuite
    local as="chroot $root su - ham -c"
    $D $as "cd cwsuite && ./run </dev/null"
    DRIVE_PASSWORD=rootpw DRIVE_PRACTICE=1 $D $as "cd cwsuite && JOBS=$jobs ./run"
    DRIVE_PASSWORD=rootpw $D $as "cd cwsuite && JOBS=$jobs ./test"
    $D $as "cd cwsuite && make install"
    $D chroot "$root" su -l ham -c "cd /tmp && cwdrill --source=random --response=no --wpm=30 --groups=3 --sound=file:out.wav </dev/null >/dev/null && ls -l out.wav"
  fi
  umount -R "$root/dev" "$root/proc" "$root/sys"
}

scenario root & scenario user & wait
for name in root user; do
  echo "== $name"
  grep -a -E '^\[ *[0-9.]+ s\]|tests passed|out of [0-9]+$' "$dir/$name.transcript"
done
