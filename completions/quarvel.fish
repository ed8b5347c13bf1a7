# fish completion for quarvel(1): its options, and file names after -f and --file; every other
# argument is a number, for which no file names are offered. Installed as
# share/fish/vendor_completions.d/quarvel.fish, where fish looks.

complete -c quarvel -f
complete -c quarvel -s f -l file -r -F -d 'Convert each line of FILE as a NUMBER'
complete -c quarvel -l json -d 'Write each conversion as one line of JSON'
complete -c quarvel -s x -l exact -d 'Convert the exact value of each NUMBER, of any length'
complete -c quarvel -l digits -x -d 'With --exact, show at most N fraction digits'
complete -c quarvel -l bits -x -d "With --exact, write negatives in N-bit two's complement"
complete -c quarvel -s h -l help -d 'Print the help and exit'
complete -c quarvel -s V -l version -d 'Print the version and exit'
