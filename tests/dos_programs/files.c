/* FILES.C -- a game's loader of the time: its levels opened as DOS names
   them (backslashes, any case, through the drive), listed with findfirst
   and _dos_findfirst, read through DOS's handles, a saved game made in a
   folder of its own, renamed, read back from there, and an old file removed.
   Never past the drive's root, however many ".." it is given. */

#include <dir.h>
#include <dos.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>

void show(const char *name)
{
    FILE *file;
    char line[40];

    file = fopen(name, "rt");
    if (file == NULL) {
        printf("%s: none\n", name);
        return;
    }
    if (fgets(line, sizeof line, file) == NULL)
        line[0] = '\0';
    fclose(file);
    printf("%s: %s", name, line);
}

void list(char *pattern, int attrib)
{
    struct ffblk found;
    int done;

    printf("%s:", pattern);
    done = findfirst(pattern, &found, attrib);
    while (!done) {
        if (found.ff_attrib & FA_DIREC)
            printf(" %s\\", found.ff_name);
        else
            printf(" %s %ld", found.ff_name, found.ff_fsize);
        done = findnext(&found);
    }
    printf("\n");
}

void list_dos(char *pattern)
{
    struct find_t found;
    unsigned error;

    printf("%s:", pattern);
    for (error = _dos_findfirst(pattern, _A_NORMAL, &found); error == 0; error = _dos_findnext(&found))
        printf(" %s", found.name);
    printf(" (%u)\n", error);
}

void read_handle(char *name)
{
    int handle;
    unsigned count, error;
    char buffer[8];

    error = _dos_open(name, 0, &handle);
    if (error != 0) {
        printf("%s: error %u\n", name, error);
        return;
    }
    _dos_read(handle, buffer, 7, &count);
    buffer[count] = '\0';
    _dos_close(handle);
    printf("%s: %u bytes, %s\n", name, count, buffer);
}

int main(void)
{
    FILE *save;
    struct stat status;

    show("DATA\\LEVEL1.DAT");
    show("data\\level1.dat");
    show("C:\\DATA\\LEVEL1.DAT");
    show("c:data\\Level3.Dat");
    show("DATA\\LEVEL9.DAT");
    show("C:\\..\\..\\DATA\\LEVEL2.DAT");
    show("DATA\\..\\..\\README.TXT");
    show("..\\OUTSIDE.TXT");
    show("C:\\..\\OUTSIDE.TXT");

    list("DATA\\*.DAT", 0);
    list("C:\\*.*", FA_DIREC);
    list("data\\level?.*", 0);
    list("DATA\\*.BAK", 0);
    list_dos("DATA\\*.*");
    list_dos("NOWHERE\\*.*");
    read_handle("data\\LEVEL2.DAT");
    read_handle("DATA\\NONE.DAT");

    printf("access %d %d\n", access("data\\level2.dat", 0), access("DATA\\NONE.DAT", 0));
    if (stat("C:\\DATA\\LEVEL2.DAT", &status) == 0)
        printf("stat %ld\n", (long)status.st_size);

    mkdir("SAVES");
    save = fopen("saves\\Game1.Sav", "wt");
    fputs("saved at level 2\n", save);
    fclose(save);
    printf("rename %d\n", rename("SAVES\\GAME1.SAV", "saves\\Slot1.Sav"));
    chdir("C:\\SAVES");
    show("SLOT1.SAV");
    show("..\\DATA\\LEVEL1.DAT");
    show("\\README.TXT");
    chdir("..");
    printf("remove %d %d\n", remove("data\\old.tmp"), unlink("DATA\\OLD.TMP"));
    return 0;
}
