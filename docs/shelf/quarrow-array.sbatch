#!/bin/bash
# One share of the shelf per array task: sbatch --array=1-8 quarrow-array.sbatch
#SBATCH --job-name=quarrow
#SBATCH --cpus-per-task=4
#SBATCH --output=quarrow-%A-%a.log
set -euo pipefail
shares=${SLURM_ARRAY_TASK_COUNT:?run as an array job}
share=${SLURM_ARRAY_TASK_ID:?run as an array job}
exec quarrow-cli --dir /srv/rips --output-home /srv/mp3 --update --quiet \
  --jobs "${SLURM_CPUS_PER_TASK:-0}" --shard "${share}/${shares}"
