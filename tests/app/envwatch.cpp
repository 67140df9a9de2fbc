// Loaded ahead of the program (LD_PRELOAD) by the environment test: notes
// every change of the environment with the threads alive at that moment, and
// whether the program asked the X server about shared memory, into the file
// ENVWATCH_LOG names. At exit it notes what a process started then would
// inherit.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {
FILE* out;

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) static void Open()
{
    const char* path = getenv("ENVWATCH_LOG");
    if (path && *path)
        out = fopen(path, "a");
}

// Every thread but the calling one, by its name, on one line.
void NoteThreads()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return;
    const long self = static_cast<long>(gettid());
    struct dirent* entry;
    while ((entry = readdir(tasks))) {
        if (entry->d_name[0] == '.' || atol(entry->d_name) == self)
            continue;
        char path[64], name[32] = "?";
        snprintf(path, sizeof path, "/proc/self/task/%s/comm", entry->d_name);
        FILE* comm = fopen(path, "r");
        if (comm) {
            if (fgets(name, sizeof name, comm))
                name[strcspn(name, "\n")] = 0;
            fclose(comm);
        }
        fprintf(out, " [%s]", name);
    }
    closedir(tasks);
}

void Note(const char* what, const char* name)
{
    if (!out)
        return;
    fprintf(out, "%ld %s %s threads:", static_cast<long>(getpid()), what, name ? name : "-");
    NoteThreads();
    fputc('\n', out);
    fflush(out);
}

}  // namespace

extern "C" {

int setenv(const char* name, const char* value, int overwrite)
{
    Note("setenv", name);
    return Next<int (*)(const char*, const char*, int)>("setenv")(name, value, overwrite);
}

int unsetenv(const char* name)
{
    Note("unsetenv", name);
    return Next<int (*)(const char*)>("unsetenv")(name);
}

int putenv(char* string)
{
    Note("putenv", string);
    return Next<int (*)(char*)>("putenv")(string);
}

int clearenv()
{
    Note("clearenv", nullptr);
    return Next<int (*)()>("clearenv")();
}

// The X server's shared memory extension, asked about by Qt unless told not to.
struct Cookie {
    unsigned int sequence;
};
Cookie xcb_shm_query_version(void* connection)
{
    if (out) {
        fprintf(out, "%ld shared-memory asked\n", static_cast<long>(getpid()));
        fflush(out);
    }
    return Next<Cookie (*)(void*)>("xcb_shm_query_version")(connection);
}

__attribute__((destructor)) static void Close()
{
    if (!out)
        return;
    for (char** entry = environ; *entry; ++entry)
        if (strncmp(*entry, "QT_XCB_NO_MITSHM=", 17) == 0)
            fprintf(out, "%ld at exit %s\n", static_cast<long>(getpid()), *entry);
    char exe[256] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) < 0)
        exe[0] = '?';
    fprintf(out, "%ld exit %s\n", static_cast<long>(getpid()), exe);
    fclose(out);
    out = nullptr;
}
}  // extern "C"
