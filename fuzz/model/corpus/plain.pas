plain text with no constructs
second line
thirdline éÿ
