/* FFTW anchor for the spectrogram frame benchmark: the same framing, Hann window, magnitudes and
 * decibels as the interface's computation, with a single-threaded float r2c plan (FFTW_MEASURE).
 * Usage: fftw-frames SAMPLES.f32 FFT_SIZE HOP RUNS fresh|reuse [LEVELS_OUT.f32]
 * "fresh" writes each run's levels to newly mapped memory, as the interface does (its result is
 * handed to another thread, so it cannot reuse the memory); "reuse" lets the allocator hand back
 * the previous run's pages. Prints the wall-clock and CPU time of each run in milliseconds. */
#include <fftw3.h>
#include <malloc.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double clock_ms(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  if (argc < 6 || (strcmp(argv[5], "fresh") != 0 && strcmp(argv[5], "reuse") != 0)) {
    fprintf(stderr, "usage: %s SAMPLES.f32 FFT_SIZE HOP RUNS fresh|reuse [LEVELS_OUT.f32]\n",
            argv[0]);
    return 2;
  }
  if (strcmp(argv[5], "fresh") == 0) {
    /* A fixed threshold stops glibc from raising it after the first free, so every large
     * block is mapped anew and its pages are faulted in on first write. */
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  }
  const int n = atoi(argv[2]);
  const long hop = atol(argv[3]);
  const int runs = atoi(argv[4]);
  FILE* in = fopen(argv[1], "rb");
  if (in == NULL) {
    perror(argv[1]);
    return 1;
  }
  fseek(in, 0, SEEK_END);
  const long length = ftell(in) / (long)sizeof(float);
  fseek(in, 0, SEEK_SET);
  float* samples = malloc(sizeof(float) * (size_t)length);
  if (fread(samples, sizeof(float), (size_t)length, in) != (size_t)length) {
    fprintf(stderr, "short read\n");
    return 1;
  }
  fclose(in);

  const int bins = n / 2;
  const long count = length >= n ? (length - n) / hop + 1 : 0;
  float* window = malloc(sizeof(float) * (size_t)n);
  for (int i = 0; i < n; i++) window[i] = (float)(0.5 - 0.5 * cos(2 * M_PI * i / (n - 1)));
  float* frame = fftwf_malloc(sizeof(float) * (size_t)n);
  fftwf_complex* spectrum = fftwf_malloc(sizeof(fftwf_complex) * (size_t)(bins + 1));
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, frame, spectrum, FFTW_MEASURE);
  const float inverse_n = 1.0f / (float)n;

  float* levels = NULL;
  for (int run = 0; run < runs; run++) {
    free(levels);
    const double wall_start = clock_ms(CLOCK_MONOTONIC);
    const double cpu_start = clock_ms(CLOCK_PROCESS_CPUTIME_ID);
    levels = malloc(sizeof(float) * (size_t)(count * bins));
    for (long f = 0; f < count; f++) {
      const float* source = samples + f * hop;
      for (int i = 0; i < n; i++) frame[i] = source[i] * window[i];
      fftwf_execute(plan);
      float* out = levels + f * bins;
      for (int k = 0; k < bins; k++) {
        const float re = spectrum[k][0];
        const float im = spectrum[k][1];
        const float magnitude = sqrtf(re * re + im * im) * inverse_n;
        const double level = 20.0 * log10((double)magnitude + 1e-8);
        out[k] = (float)(level > -120.0 ? level : -120.0);
      }
    }
    printf("%.3f %.3f\n", clock_ms(CLOCK_MONOTONIC) - wall_start,
           clock_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu_start);
  }
  if (argc > 6) {
    FILE* out = fopen(argv[6], "wb");
    if (out == NULL ||
        fwrite(levels, sizeof(float), (size_t)(count * bins), out) != (size_t)(count * bins)) {
      perror(argv[6]);
      return 1;
    }
    fclose(out);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(frame);
  fftwf_free(spectrum);
  free(levels);
  free(window);
  free(samples);
  return 0;
}
