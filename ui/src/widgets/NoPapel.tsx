import { textoDoPapel } from "../kit/paper_text";

// A typed text as the screen shows it and, in print, as the program's
// documents write it (textoDoPapel: "β-HCG" prints "beta-HCG"). `seVazio`
// prints in its place when nothing of it reaches the paper (a name of emoji).
export function NoPapel({ texto, seVazio }: { texto: string; seVazio?: string }) {
  const forma = textoDoPapel(texto);
  const papel = seVazio !== undefined && forma.trim() === "" ? seVazio : forma;
  if (papel === texto) return <>{texto}</>;
  return (
    <>
      <span className="so-na-tela">{texto}</span>
      <span className="so-no-papel">{papel}</span>
    </>
  );
}
