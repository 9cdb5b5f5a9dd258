// Said by a question drawn over another one that still waits: the one under
// it comes back once this one is answered.
export function PerguntaDeBaixo({ titulo }: { titulo: string | null }) {
  if (titulo === null) return null;
  return (
    <p className="nota pergunta-de-baixo">
      Por baixo desta, a pergunta “{titulo}” continua aberta e volta assim que esta for respondida.
    </p>
  );
}
