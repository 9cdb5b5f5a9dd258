import { textoDoPapel } from "../kit/paper_text";

// A typed text as the screen shows it and, in print, as the program's
// documents write it (textoDoPapel: "β-HCG" prints "beta-HCG").
export function NoPapel({ texto }: { texto: string }) {
  const papel = textoDoPapel(texto);
  if (papel === texto) return <>{texto}</>;
  return (
    <>
      <span className="so-na-tela">{texto}</span>
      <span className="so-no-papel">{papel}</span>
    </>
  );
}
